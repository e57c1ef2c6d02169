// Texts built from counts and replies.
export function plural(n, word) {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

export function configuredLine(n) {
  return `${plural(n, 'JDK')} configured`;
}

// Turns a failed call's reason into the text shown to the user.
export function errorText(err) {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

// Whether use_jdk's reply carries a warning.
export function isWarningReply(reply) {
  return typeof reply === 'string' && reply !== '';
}

export function importedToast(alias, path) {
  return `Imported JAVA_HOME as '${alias}' (${path})`;
}

export function addAllToast(aliases) {
  return `Added ${aliases.length} JDK(s): ${aliases.join(', ')}`;
}

export function validJdkNote(info) {
  return `Valid JDK — ${info.vendor ?? 'Unknown'} ${info.ver ?? ''}`;
}

export function isBlank(text) {
  return text.trim() === '';
}

// Found records that still can be added, in list order.
export function newRecords(found, added) {
  return found.filter((j) => !j.already_configured && !added.has(j.path));
}

export function counts(checks) {
  const c = { ok: 0, warning: 0, error: 0 };
  for (const check of checks) {
    if (check.status === 'Ok') c.ok++;
    else if (check.status === 'Warning') c.warning++;
    else if (check.status === 'Error') c.error++;
  }
  return c;
}
