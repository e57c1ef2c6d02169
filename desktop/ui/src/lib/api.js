// One call function per command of the desktop program, and the two host
// facilities the page uses. Each returns the pending reply; a failure rejects
// with the reply's error text.
function invoke(cmd, args = {}) {
  return new Promise((resolve, reject) => {
    const bridge = window.__TARNIX__;
    if (!bridge || typeof bridge.invoke !== 'function') {
      reject('The desktop bridge is not available');
      return;
    }
    Promise.resolve(bridge.invoke(cmd, args)).then(resolve, reject);
  });
}

export const listVersions = () => invoke('list_versions');
export const addJdk = (alias, path) => invoke('add_jdk', { alias, path });
export const removeJdk = (alias) => invoke('remove_jdk', { alias });
export const useJdk = (alias) => invoke('use_jdk', { alias });
export const verifyJdk = (alias) => invoke('verify_jdk', { alias });
export const getEnvStatus = () => invoke('get_env_status');
export const scanJdks = () => invoke('scan_jdks');
export const addDiscoveredJdk = (path, suggestedAlias) => invoke('add_discovered_jdk', { path, suggestedAlias });
export const addAllDiscovered = (jdks) => invoke('add_all_discovered', { jdks });
export const runDiagnostics = () => invoke('run_diagnostics');
export const getConfigPath = () => invoke('get_config_path');
export const getConfigDir = () => invoke('get_config_dir');
export const probeJdkMetadata = (path) => invoke('probe_jdk_metadata', { path });
export const getSuggestedAlias = (path, version) =>
  invoke('get_suggested_alias', version == null ? { path } : { path, version });
export const importJavaHome = () => invoke('import_java_home');

export const openPath = (path) => invoke('plugin:shell|open', { path });
export const pickFolder = (title) => invoke('plugin:dialog|open', { options: { directory: true, title } });
