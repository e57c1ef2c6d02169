// Health of the Java environment as the header and the Dashboard show it.
export function healthOf(status) {
  if (!status) return 'inactive';
  if (!status.java_home || !status.java_home_valid) return 'error';
  if (status.java_in_path) return 'ok';
  return 'warning';
}
