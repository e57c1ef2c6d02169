import { useState } from 'preact/hooks';
import { Activity, ChevronRight, CircleCheck, CircleX, Lightbulb, RefreshCw, TriangleAlert } from 'lucide-preact';
import { Button, Card, Screen, cx } from '../components/ui.jsx';
import { useAction } from '../hooks/useAction.js';
import { runDiagnostics } from '../lib/api.js';
import { counts } from '../lib/text.js';

const SUMMARY = {
  ok: 'bg-emerald-50 border-emerald-200 text-emerald-700',
  warning: 'bg-amber-50 border-amber-200 text-amber-700',
  error: 'bg-red-50 border-red-200 text-red-700',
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
  Ok: { Icon: CircleCheck, edge: 'border-l-emerald-500', text: 'text-emerald-500' },
  Warning: { Icon: TriangleAlert, edge: 'border-l-amber-500', text: 'text-amber-500' },
  Error: { Icon: CircleX, edge: 'border-l-red-500', text: 'text-red-500' },
};

export function CheckRow({ check }) {
  const [expanded, setExpanded] = useState(false);
  const look = STATUS[check.status] || STATUS.Error;
  const hasSuggestion = check.suggestion != null && check.suggestion !== '';
  // A row with a suggestion is a button that opens and closes it, by pointer or keyboard.
  const toggle = () => hasSuggestion && setExpanded((x) => !x);
  return (
    <Card
      padding="sm"
      className={cx(
        `cursor-pointer border-l-4 ${look.edge} transition-colors hover:bg-slate-50`,
        hasSuggestion && 'focus:outline-none focus-visible:ring-2 focus-visible:ring-brand-500',
      )}
      onClick={toggle}
      data-check={check.name}
      {...(hasSuggestion && {
        role: 'button',
        tabIndex: 0,
        'aria-expanded': expanded ? 'true' : 'false',
        onKeyDown: (e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            toggle();
          }
        },
      })}
    >
      <div class="flex items-start gap-3">
        <look.Icon class={`mt-0.5 h-4 w-4 shrink-0 ${look.text}`} />
        <div class="min-w-0 flex-1">
          <div class="flex items-center justify-between">
            <p class="text-sm font-medium text-slate-800">{check.name}</p>
            {hasSuggestion && (
              <ChevronRight
                class={'h-4 w-4 text-slate-400 transition-transform duration-150' + (expanded ? ' rotate-90' : '')}
                data-chevron
              />
            )}
          </div>
          <p class="mt-0.5 text-xs text-slate-500">{check.message}</p>
          {expanded && hasSuggestion && (
            <div
              class="mt-2 flex items-start gap-2 rounded-lg border border-amber-200 bg-amber-50 p-2.5"
              data-suggestion
            >
              <Lightbulb class="mt-0.5 h-3.5 w-3.5 shrink-0 text-amber-600" />
              <p class="text-xs text-amber-700">{check.suggestion}</p>
            </div>
          )}
        </div>
      </div>
    </Card>
  );
}

export function DiagnosticsPage() {
  const { busy: running, run: start } = useAction();
  const [report, setReport] = useState(null);
  const [runId, setRunId] = useState(0);

  const run = () =>
    start(async () => {
      setReport(await runDiagnostics());
      setRunId((n) => n + 1);
    });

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
              <div class="h-10 rounded bg-slate-100" />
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
          <div class="mx-auto mb-4 flex h-14 w-14 items-center justify-center rounded-2xl bg-slate-100">
            <Activity class="h-7 w-7 text-slate-400" />
          </div>
          <p class="mb-1 font-medium text-slate-700">Ready to diagnose</p>
          <p class="mb-4 text-sm text-slate-500">Click "Run Diagnostics" to check your Java environment health.</p>
          <Button variant="primary" size="sm" onClick={run}>
            <Activity class="h-4 w-4" /> Run Diagnostics
          </Button>
        </Card>
      )}
    </Screen>
  );
}
