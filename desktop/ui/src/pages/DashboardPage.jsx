import { useEffect, useState } from 'preact/hooks';
import { CircleCheck, CircleX, Coffee, FolderOpen, Terminal, TriangleAlert } from 'lucide-preact';
import { Button, Card, NoticeCard, Screen, StatusBadge } from '../components/ui.jsx';
import { useAction } from '../hooks/useAction.js';
import { getEnvStatus, openPath } from '../lib/api.js';
import { healthOf } from '../lib/health.js';

const EDGE = {
  ok: 'border-l-emerald-500',
  warning: 'border-l-amber-500',
  error: 'border-l-red-500',
  inactive: 'border-l-slate-400',
};

const TILE = {
  ok: { Icon: CircleCheck, cls: 'text-emerald-600 bg-emerald-50' },
  warning: { Icon: TriangleAlert, cls: 'text-amber-600 bg-amber-50' },
  error: { Icon: CircleX, cls: 'text-red-600 bg-red-50' },
  inactive: { Icon: Coffee, cls: 'text-slate-400 bg-slate-50' },
};

export function DashboardPage() {
  const [status, setStatus] = useState(null);
  const { busy: loading, run } = useAction({ initial: true });
  const opener = useAction();

  useEffect(() => {
    run(async () => setStatus(await getEnvStatus()), { quietWhenGone: true });
  }, []);

  if (loading) {
    return (
      <div class="flex h-full flex-col items-center justify-center gap-3" data-testid="dashboard-loading">
        <Coffee class="h-10 w-10 animate-pulse text-brand-500" />
        <p class="text-sm text-slate-500">Loading environment status…</p>
      </div>
    );
  }

  const health = healthOf(status);
  const alias = status?.current_alias || null;
  const javaHome = status?.java_home || null;
  const inPath = status?.java_in_path || null;
  const versionOutput = status?.java_version_output || null;
  const tile = TILE[health];

  const openHome = () => opener.run(() => openPath(javaHome), { failText: 'Could not open folder' });

  return (
    <Screen title="Dashboard" subtitle="Current Java environment overview">
      {status && !status.is_elevated && (
        <NoticeCard title="App is not running as Administrator">
          User environment updates will still work, but system-wide HKLM JAVA_HOME and PATH updates will be skipped
          until you reopen the app as Administrator.
        </NoticeCard>
      )}

      <Card className={`border-l-4 ${EDGE[health]}`} data-testid="status-card">
        <div class="flex items-start justify-between gap-4">
          <div class="flex min-w-0 items-start gap-4">
            <div
              class={'flex h-12 w-12 shrink-0 items-center justify-center rounded-xl ' + tile.cls}
              data-tile={health}
            >
              <tile.Icon class="h-6 w-6" />
            </div>
            <div class="min-w-0">
              <div class="mb-1 flex items-center gap-2">
                <h2 class="text-lg font-semibold text-slate-900">
                  {alias ? `Active: ${alias}` : 'No version selected'}
                </h2>
                <StatusBadge status={health} />
              </div>
              {javaHome && <p class="max-w-[36rem] truncate font-mono text-sm text-slate-500">{javaHome}</p>}
            </div>
          </div>
          {javaHome && (
            <Button variant="ghost" size="sm" onClick={openHome}>
              <FolderOpen class="h-4 w-4" />
              Open
            </Button>
          )}
        </div>
      </Card>

      <div class="grid grid-cols-1 gap-4 md:grid-cols-2" data-testid="env-grid">
        <Card data-testid="java-home-card">
          <div class="mb-3 flex items-center gap-2">
            <span class="flex h-6 w-6 items-center justify-center rounded bg-brand-100 text-xs font-bold text-brand-600">
              J
            </span>
            <span class="text-sm font-medium text-slate-700">JAVA_HOME</span>
          </div>
          {javaHome ? (
            <div>
              <p class="break-all font-mono text-xs leading-relaxed text-slate-600">{javaHome}</p>
              {!status.java_home_valid && (
                <p class="mt-2 flex items-center gap-1 text-xs text-red-600">
                  <CircleX class="h-3 w-3" />
                  Path is not a valid JDK
                </p>
              )}
            </div>
          ) : (
            <p class="flex items-center gap-1.5 text-sm text-red-600">
              <CircleX class="h-4 w-4" />
              Not set
            </p>
          )}
        </Card>
        <Card data-testid="path-card">
          <div class="mb-3 flex items-center gap-2">
            <span class="flex h-6 w-6 items-center justify-center rounded bg-slate-100 text-slate-600">
              <Terminal class="h-3.5 w-3.5" />
            </span>
            <span class="text-sm font-medium text-slate-700">java in PATH</span>
          </div>
          {inPath ? (
            <p class="break-all font-mono text-xs text-slate-600">{inPath}</p>
          ) : (
            <div>
              <p class="flex items-center gap-1.5 text-sm text-amber-600">
                <TriangleAlert class="h-4 w-4" />
                Not found in this session
              </p>
              <p class="mt-1 text-xs text-slate-400">Open a new terminal to pick up env changes</p>
            </div>
          )}
        </Card>
      </div>

      {versionOutput && (
        <Card data-testid="version-output-card">
          <div class="mb-3 flex items-center gap-2">
            <Terminal class="h-4 w-4 text-slate-500" />
            <span class="text-sm font-medium text-slate-700">java -version output</span>
          </div>
          <pre class="whitespace-pre-wrap rounded-lg border border-slate-200 bg-slate-50 p-3 font-mono text-xs leading-relaxed text-slate-600">
            {versionOutput}
          </pre>
        </Card>
      )}

      {!alias && (
        <NoticeCard title="No Java version selected">
          Go to <strong>Versions</strong> to add JDKs, or use <strong>Scan</strong> to auto-discover, then click{' '}
          <strong>Use</strong>.
        </NoticeCard>
      )}
    </Screen>
  );
}
