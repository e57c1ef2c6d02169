import { useEffect, useState } from 'preact/hooks';
import { CircleCheck, CircleX, Coffee, FolderOpen, Terminal, TriangleAlert } from 'lucide-preact';
import { Button, Card, NoticeCard, Screen, StatusBadge } from '../components/ui.jsx';
import { useToast } from '../components/Toast.jsx';
import { getEnvStatus, openPath } from '../lib/api.js';
import { healthOf } from '../lib/health.js';
import { errorText } from '../lib/text.js';

const EDGE = { ok: '#10b981', warning: '#f59e0b', error: '#ef4444', inactive: '#94a3b8' };

const TILE = {
  ok: { Icon: CircleCheck, cls: 'text-[#059669] bg-[#ecfdf5]' },
  warning: { Icon: TriangleAlert, cls: 'text-[#d97706] bg-[#fffbeb]' },
  error: { Icon: CircleX, cls: 'text-[#dc2626] bg-[#fef2f2]' },
  inactive: { Icon: Coffee, cls: 'text-[#94a3b8] bg-[#f8fafc]' },
};

export function DashboardPage() {
  const { showToast } = useToast();
  const [status, setStatus] = useState(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let alive = true;
    getEnvStatus()
      .then((s) => alive && setStatus(s))
      .catch((e) => alive && showToast('error', errorText(e)))
      .finally(() => alive && setLoading(false));
    return () => {
      alive = false;
    };
  }, []);

  if (loading) {
    return (
      <div class="flex h-full flex-col items-center justify-center gap-3" data-testid="dashboard-loading">
        <Coffee class="h-10 w-10 animate-pulse text-[#0d7a68]" />
        <p class="text-sm text-[#64748b]">Loading environment status…</p>
      </div>
    );
  }

  const health = healthOf(status);
  const alias = status?.current_alias || null;
  const javaHome = status?.java_home || null;
  const inPath = status?.java_in_path || null;
  const versionOutput = status?.java_version_output || null;
  const tile = TILE[health];

  const openHome = () => openPath(javaHome).catch(() => showToast('error', 'Could not open folder'));

  return (
    <Screen title="Dashboard" subtitle="Current Java environment overview">
      {status && !status.is_elevated && (
        <NoticeCard title="App is not running as Administrator">
          User environment updates will still work, but system-wide HKLM JAVA_HOME and PATH updates will be skipped
          until you reopen the app as Administrator.
        </NoticeCard>
      )}

      <Card className="border-l-4" style={{ borderLeftColor: EDGE[health] }} data-testid="status-card">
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
                <h2 class="text-lg font-semibold text-[#0f172a]">
                  {alias ? `Active: ${alias}` : 'No version selected'}
                </h2>
                <StatusBadge status={health} />
              </div>
              {javaHome && <p class="max-w-[36rem] truncate font-mono text-sm text-[#64748b]">{javaHome}</p>}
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
            <span class="flex h-6 w-6 items-center justify-center rounded bg-[#ccefe4] text-xs font-bold text-[#095e50]">
              J
            </span>
            <span class="text-sm font-medium text-[#334155]">JAVA_HOME</span>
          </div>
          {javaHome ? (
            <div>
              <p class="break-all font-mono text-xs leading-relaxed text-[#475569]">{javaHome}</p>
              {!status.java_home_valid && (
                <p class="mt-2 flex items-center gap-1 text-xs text-[#dc2626]">
                  <CircleX class="h-3 w-3" />
                  Path is not a valid JDK
                </p>
              )}
            </div>
          ) : (
            <p class="flex items-center gap-1.5 text-sm text-[#dc2626]">
              <CircleX class="h-4 w-4" />
              Not set
            </p>
          )}
        </Card>
        <Card data-testid="path-card">
          <div class="mb-3 flex items-center gap-2">
            <span class="flex h-6 w-6 items-center justify-center rounded bg-[#f1f5f9] text-[#475569]">
              <Terminal class="h-3.5 w-3.5" />
            </span>
            <span class="text-sm font-medium text-[#334155]">java in PATH</span>
          </div>
          {inPath ? (
            <p class="break-all font-mono text-xs text-[#475569]">{inPath}</p>
          ) : (
            <div>
              <p class="flex items-center gap-1.5 text-sm text-[#d97706]">
                <TriangleAlert class="h-4 w-4" />
                Not found in this session
              </p>
              <p class="mt-1 text-xs text-[#94a3b8]">Open a new terminal to pick up env changes</p>
            </div>
          )}
        </Card>
      </div>

      {versionOutput && (
        <Card data-testid="version-output-card">
          <div class="mb-3 flex items-center gap-2">
            <Terminal class="h-4 w-4 text-[#64748b]" />
            <span class="text-sm font-medium text-[#334155]">java -version output</span>
          </div>
          <pre class="whitespace-pre-wrap rounded-lg border border-[#e2e8f0] bg-[#f8fafc] p-3 font-mono text-xs leading-relaxed text-[#475569]">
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
