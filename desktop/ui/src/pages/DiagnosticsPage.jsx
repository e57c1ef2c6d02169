import { useState } from 'preact/hooks';
import { Activity, ChevronRight, CircleCheck, CircleX, Lightbulb, RefreshCw, TriangleAlert } from 'lucide-preact';
import { Button, Card, Screen } from '../components/ui.jsx';
import { useToast } from '../components/Toast.jsx';
import { runDiagnostics } from '../lib/api.js';
import { counts, errorText } from '../lib/text.js';

const SUMMARY = {
  ok: 'bg-[#ecfdf5] border-[#a7f3d0] text-[#047857]',
  warning: 'bg-[#fffbeb] border-[#fde68a] text-[#b45309]',
  error: 'bg-[#fef2f2] border-[#fecaca] text-[#b91c1c]',
};

export function SummaryCard({ count, label, variant }) {
  return (
    <div class={'rounded-xl border p-4 text-center ' + SUMMARY[variant]} data-summary={variant}>
      <p class="text-3xl font-bold">{count}</p>
      <p class="mt-0.5 text-sm font-medium">{label}</p>
    </div>
  );
}

const STATUS = {
  Ok: { Icon: CircleCheck, color: '#10b981' },
  Warning: { Icon: TriangleAlert, color: '#f59e0b' },
  Error: { Icon: CircleX, color: '#ef4444' },
};

export function CheckRow({ check }) {
  const [expanded, setExpanded] = useState(false);
  const look = STATUS[check.status] || STATUS.Error;
  const hasSuggestion = check.suggestion != null && check.suggestion !== '';
  return (
    <Card
      padding="sm"
      className="cursor-pointer border-l-4 transition-colors hover:bg-[#f8fafc]"
      style={{ borderLeftColor: look.color }}
      onClick={() => hasSuggestion && setExpanded((x) => !x)}
      data-check={check.name}
    >
      <div class="flex items-start gap-3">
        <look.Icon class="mt-0.5 h-4 w-4 shrink-0" style={{ color: look.color }} />
        <div class="min-w-0 flex-1">
          <div class="flex items-center justify-between">
            <p class="text-sm font-medium text-[#1e293b]">{check.name}</p>
            {hasSuggestion && (
              <ChevronRight
                class={'h-4 w-4 text-[#94a3b8] transition-transform duration-150' + (expanded ? ' rotate-90' : '')}
                data-chevron
              />
            )}
          </div>
          <p class="mt-0.5 text-xs text-[#64748b]">{check.message}</p>
          {expanded && hasSuggestion && (
            <div
              class="mt-2 flex items-start gap-2 rounded-lg border border-[#fde68a] bg-[#fffbeb] p-2.5"
              data-suggestion
            >
              <Lightbulb class="mt-0.5 h-3.5 w-3.5 shrink-0 text-[#d97706]" />
              <p class="text-xs text-[#b45309]">{check.suggestion}</p>
            </div>
          )}
        </div>
      </div>
    </Card>
  );
}

export function DiagnosticsPage() {
  const { showToast } = useToast();
  const [running, setRunning] = useState(false);
  const [report, setReport] = useState(null);
  const [runId, setRunId] = useState(0);

  const run = async () => {
    setRunning(true);
    try {
      const reply = await runDiagnostics();
      setReport(reply);
      setRunId((n) => n + 1);
    } catch (e) {
      showToast('error', errorText(e));
    } finally {
      setRunning(false);
    }
  };

  const c = report ? counts(report.checks) : null;

  const action = (
    <Button variant="primary" size="sm" loading={running} onClick={run}>
      <RefreshCw class="h-4 w-4" />
      {report ? 'Re-run' : 'Run Diagnostics'}
    </Button>
  );

  return (
    <Screen title="Diagnostics" subtitle="Check the health of your Java environment" actions={action}>
      {report && (
        <div class="grid grid-cols-3 gap-4">
          <SummaryCard count={c.ok} label="Passed" variant="ok" />
          <SummaryCard count={c.warning} label="Warnings" variant="warning" />
          <SummaryCard count={c.error} label="Errors" variant="error" />
        </div>
      )}

      {running && (
        <div class="space-y-2" data-testid="checks-loading">
          {[0, 1, 2, 3, 4].map((i) => (
            <Card key={i} padding="sm" className="animate-pulse">
              <div class="h-10 rounded bg-[#f1f5f9]" />
            </Card>
          ))}
        </div>
      )}

      {report && !running && (
        <div class="space-y-2" key={runId}>
          {report.checks.map((check, i) => (
            <CheckRow key={i} check={check} />
          ))}
        </div>
      )}

      {!report && !running && (
        <Card className="py-14 text-center" data-testid="doctor-ready">
          <div class="mx-auto mb-4 flex h-14 w-14 items-center justify-center rounded-2xl bg-[#f1f5f9]">
            <Activity class="h-7 w-7 text-[#94a3b8]" />
          </div>
          <p class="mb-1 font-medium text-[#334155]">Ready to diagnose</p>
          <p class="mb-4 text-sm text-[#64748b]">Click "Run Diagnostics" to check your Java environment health.</p>
          <Button variant="primary" size="sm" onClick={run}>
            <Activity class="h-4 w-4" /> Run Diagnostics
          </Button>
        </Card>
      )}
    </Screen>
  );
}
