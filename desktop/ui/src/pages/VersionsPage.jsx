import { useEffect, useId, useState } from 'preact/hooks';
import { CircleCheck, CircleX, FolderOpen, Plus, RefreshCw, ShieldCheck, Trash2, Zap } from 'lucide-preact';
import { Button, Card, DialogLayer, Screen, StatusBadge } from '../components/ui.jsx';
import { ConfirmDialog } from '../components/ConfirmDialog.jsx';
import { useToast } from '../components/Toast.jsx';
import { AddJdkModal } from './AddJdkModal.jsx';
import { listVersions, openPath, removeJdk, useJdk, verifyJdk } from '../lib/api.js';
import { configuredLine, isWarningReply } from '../lib/text.js';
import { useAction } from '../hooks/useAction.js';

export function VersionRow({ version, busy, onUse, onRemove, onVerify, onOpenFolder }) {
  const dot = version.is_current ? 'bg-brand-500' : version.is_valid ? 'bg-slate-300' : 'bg-red-500';
  return (
    <Card
      className={
        'transition-colors' + (version.is_current ? ' ring-2 ring-brand-500 ring-offset-1 ring-offset-white' : '')
      }
      role="group"
      aria-label={version.alias}
      data-row={version.alias}
    >
      <div class="flex items-center gap-4">
        <span class={'h-2 w-2 shrink-0 rounded-full ' + dot} data-dot />
        <div class="min-w-0 flex-1">
          <div class="flex flex-wrap items-center gap-2">
            <span class="font-mono font-semibold text-slate-900">{version.alias}</span>
            {version.is_current && <StatusBadge status="ok" label="Current" />}
            {!version.is_valid && <StatusBadge status="error" label="Invalid path" />}
            {version.detected_version && <span class="text-xs text-slate-500">Java {version.detected_version}</span>}
            {version.vendor && <span class="text-xs text-slate-400">{version.vendor}</span>}
          </div>
          <p class="mt-0.5 truncate font-mono text-xs text-slate-400">{version.path}</p>
        </div>
        <div class="flex shrink-0 items-center gap-1.5">
          <Button variant="ghost" size="sm" title="Open folder" aria-label="Open folder" onClick={onOpenFolder}>
            <FolderOpen class="h-3.5 w-3.5" />
          </Button>
          <Button
            variant="ghost"
            size="sm"
            title="Verify JDK"
            aria-label="Verify JDK"
            loading={busy}
            onClick={onVerify}
          >
            <ShieldCheck class="h-3.5 w-3.5" />
          </Button>
          {!version.is_current && (
            <Button variant="primary" size="sm" loading={busy} onClick={onUse}>
              <Zap class="h-3.5 w-3.5" /> Use
            </Button>
          )}
          <Button
            variant="ghost"
            size="sm"
            className="!text-red-500 hover:!bg-red-50"
            aria-label="Remove"
            onClick={onRemove}
            data-remove
          >
            <Trash2 class="h-3.5 w-3.5" />
          </Button>
        </div>
      </div>
    </Card>
  );
}

function OutputBlock({ caption, text }) {
  return (
    <div>
      <p class="mb-1 text-xs text-slate-500">{caption}</p>
      <pre class="whitespace-pre-wrap rounded-lg border border-slate-200 bg-slate-50 p-3 font-mono text-xs">{text}</pre>
    </div>
  );
}

export function VerifyModal({ result, onClose }) {
  const titleId = useId();
  const hasJava = result.java_version_output != null && result.java_version_output !== '';
  const hasJavac = result.javac_version_output != null && result.javac_version_output !== '';
  return (
    <DialogLayer
      onBackdrop={onClose}
      labelledBy={titleId}
      className="relative w-full max-w-lg rounded-2xl border border-slate-200 bg-white p-6 shadow-[0_25px_50px_-12px_rgba(0,0,0,0.25)]"
      data-testid="verify-modal"
    >
      <div class="mb-4 flex items-center gap-3">
        <ShieldCheck class="h-5 w-5 text-brand-600" />
        <h3 id={titleId} class="text-base font-semibold text-slate-900">
          Verify: {result.alias}
        </h3>
      </div>
      <div class="space-y-3">
        <p class="flex items-center gap-2 text-sm text-slate-700">
          {result.path_valid ? (
            <CircleCheck class="h-4 w-4 text-emerald-500" />
          ) : (
            <CircleX class="h-4 w-4 text-red-500" />
          )}
          Path {result.path_valid ? 'is valid' : 'is invalid'}
        </p>
        {hasJava && <OutputBlock caption="java -version:" text={result.java_version_output} />}
        {hasJavac && <OutputBlock caption="javac -version:" text={result.javac_version_output} />}
        {!hasJava && !hasJavac && <p class="text-sm text-slate-500">Could not run java -version</p>}
      </div>
      <div class="mt-5 flex justify-end">
        <Button variant="secondary" size="sm" onClick={onClose}>
          Close
        </Button>
      </div>
    </DialogLayer>
  );
}

export function VersionsPage() {
  const { showToast } = useToast();
  const [versions, setVersions] = useState([]);
  const list = useAction({ initial: true });
  // The alias whose Use or Verify is in flight: one mark for the whole screen.
  const row = useAction({ idle: null });
  const removal = useAction();
  const opener = useAction();
  const [pendingRemoval, setPendingRemoval] = useState(null);
  const [verifyResult, setVerifyResult] = useState(null);
  const [adding, setAdding] = useState(false);
  const loading = list.busy;

  const load = () => list.run(async () => setVersions(await listVersions()));

  useEffect(() => {
    load();
  }, []);

  const use = (alias) =>
    row.run(
      async () => {
        const reply = await useJdk(alias);
        showToast('success', `Switched to ${alias}. Open a new terminal for changes to take effect.`);
        if (isWarningReply(reply)) {
          showToast('warning', 'System environment not updated — run as Administrator to apply changes system-wide.');
        }
        await load();
      },
      { mark: alias },
    );

  const verify = (alias) => row.run(async () => setVerifyResult(await verifyJdk(alias)), { mark: alias });

  const confirmRemove = () => {
    const alias = pendingRemoval;
    if (!alias) return;
    removal.run(async () => {
      await removeJdk(alias);
      showToast('success', `Removed ${alias}`);
      setPendingRemoval(null);
      load();
    });
  };

  const openFolder = (path) => opener.run(() => openPath(path), { failText: 'Could not open folder' });

  const actions = (
    <div class="flex items-center gap-2">
      <Button
        variant="secondary"
        size="sm"
        aria-label="Reload versions"
        loading={loading}
        onClick={load}
        data-testid="reload"
      >
        <RefreshCw class="h-4 w-4" />
      </Button>
      <Button variant="primary" size="sm" onClick={() => setAdding(true)}>
        <Plus class="h-4 w-4" /> Add JDK
      </Button>
    </div>
  );

  return (
    <>
      <Screen title="Versions" subtitle={configuredLine(versions.length)} actions={actions}>
        {loading ? (
          <div class="space-y-3" data-testid="versions-loading">
            {[0, 1, 2].map((i) => (
              <Card key={i} className="animate-pulse">
                <div class="h-16 rounded bg-slate-100" />
              </Card>
            ))}
          </div>
        ) : versions.length === 0 ? (
          <Card className="py-12 text-center" data-testid="versions-empty">
            <div class="mx-auto mb-4 flex h-12 w-12 items-center justify-center rounded-xl bg-slate-100">
              <Plus class="h-6 w-6 text-slate-400" />
            </div>
            <p class="mb-1 font-medium text-slate-700">No JDKs configured</p>
            <p class="mb-4 text-sm text-slate-500">Add a JDK path manually or use Scan to auto-discover</p>
            <Button variant="primary" size="sm" onClick={() => setAdding(true)}>
              <Plus class="h-4 w-4" /> Add JDK
            </Button>
          </Card>
        ) : (
          <div class="space-y-3">
            {versions.map((v) => (
              <VersionRow
                key={v.alias}
                version={v}
                busy={row.busy === v.alias}
                onUse={() => use(v.alias)}
                onVerify={() => verify(v.alias)}
                onRemove={() => setPendingRemoval(v.alias)}
                onOpenFolder={() => openFolder(v.path)}
              />
            ))}
          </div>
        )}
      </Screen>

      {verifyResult && <VerifyModal result={verifyResult} onClose={() => setVerifyResult(null)} />}
      {adding && (
        <AddJdkModal
          onClose={() => setAdding(false)}
          onAdded={() => {
            setAdding(false);
            load();
          }}
        />
      )}
      <ConfirmDialog
        open={pendingRemoval != null}
        title={`Remove ${pendingRemoval}?`}
        message="This removes the alias from Tarnix Desk config. It does not uninstall the JDK from your system."
        confirmLabel="Remove"
        onConfirm={confirmRemove}
        onCancel={() => setPendingRemoval(null)}
      />
    </>
  );
}
