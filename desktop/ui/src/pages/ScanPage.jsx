import { useState } from 'preact/hooks';
import { CircleCheck, PackagePlus, ScanSearch, Sparkles } from 'lucide-preact';
import { Button, Card, Screen } from '../components/ui.jsx';
import { useToast } from '../components/Toast.jsx';
import { addAllDiscovered, addDiscoveredJdk, scanJdks } from '../lib/api.js';
import { addAllToast, newRecords } from '../lib/text.js';
import { useAction } from '../hooks/useAction.js';

export function DiscoveredJdkRow({ jdk, isAdded, busy, onAdd }) {
  const done = jdk.already_configured || isAdded;
  const second = [jdk.vendor, jdk.detected_version].some((x) => x != null && x !== '');
  return (
    <Card padding="sm" className={'transition-colors' + (done ? ' opacity-70' : '')} data-found={jdk.path}>
      <div class="flex items-center gap-3">
        <div
          class={
            'flex h-8 w-8 shrink-0 items-center justify-center rounded-lg ' +
            (done ? 'bg-emerald-50 text-emerald-600' : 'bg-brand-50 text-brand-600')
          }
        >
          {done ? <CircleCheck class="h-4 w-4" /> : <PackagePlus class="h-4 w-4" />}
        </div>
        <div class="min-w-0 flex-1">
          <div class="flex flex-wrap items-center gap-2">
            <span class="truncate font-mono text-sm font-medium text-slate-900">{jdk.path}</span>
            {done ? (
              <span class="text-xs font-medium text-emerald-600">{isAdded ? 'Just added' : 'Already configured'}</span>
            ) : (
              <span class="text-xs text-slate-400">
                Suggested alias: <code class="font-mono">{jdk.suggested_alias}</code>
              </span>
            )}
          </div>
          {second && (
            <p class="mt-0.5 text-xs text-slate-400">
              {jdk.vendor ?? ''} {jdk.detected_version ?? ''}
            </p>
          )}
        </div>
        {!done && (
          <Button variant="secondary" size="sm" loading={busy} onClick={onAdd}>
            Add
          </Button>
        )}
      </div>
    </Card>
  );
}

export function ScanPage() {
  const { showToast } = useToast();
  const scanner = useAction();
  const [result, setResult] = useState(null);
  const allAdder = useAction();
  const [added, setAdded] = useState(() => new Set());
  // The path whose single add is in flight: one mark for the whole screen.
  const adder = useAction({ idle: null });
  const scanning = scanner.busy;

  const scan = () =>
    scanner.run(async () => {
      setResult(null);
      setAdded(new Set());
      const reply = await scanJdks();
      setResult(reply);
      if (reply.found.length === 0) showToast('info', 'No JDKs found in common install locations.');
    });

  const addOne = (jdk) =>
    adder.run(
      async () => {
        const alias = await addDiscoveredJdk(jdk.path, jdk.suggested_alias);
        setAdded((s) => new Set(s).add(jdk.path));
        showToast('success', `Added as '${alias}'`);
      },
      { mark: jdk.path },
    );

  const addAll = () => {
    if (!result) return;
    const chosen = newRecords(result.found, added);
    if (chosen.length === 0) {
      showToast('info', 'All discovered JDKs are already configured.');
      return;
    }
    allAdder.run(async () => {
      const aliases = await addAllDiscovered(chosen);
      setAdded((s) => {
        const next = new Set(s);
        chosen.forEach((j) => next.add(j.path));
        return next;
      });
      showToast('success', addAllToast(aliases));
    });
  };

  const found = result?.found ?? [];
  const newCount = result ? newRecords(found, added).length : 0;

  return (
    <Screen title="Scan" subtitle="Discover installed JDKs on your system">
      <Card>
        <div class="flex items-center justify-between gap-4">
          <div>
            <p class="mb-1 font-medium text-slate-800">Auto-discover JDK installations</p>
            <p class="text-sm text-slate-500">
              Searches Program Files, Eclipse Adoptium, Zulu, Amazon Corretto, and the Windows registry.
            </p>
          </div>
          <Button variant="primary" size="md" className="shrink-0" loading={scanning} onClick={scan}>
            <ScanSearch class="h-4 w-4" />
            {scanning ? 'Scanning…' : 'Scan Now'}
          </Button>
        </div>
      </Card>

      {result && !scanning && (
        <div class="space-y-4" data-testid="scan-result">
          <div class="flex items-center justify-between">
            <p class="text-sm font-medium text-slate-700" data-testid="found-line">
              Found <span class="font-bold text-brand-600">{found.length}</span> JDK{found.length === 1 ? '' : 's'}
              {found.length > 0 && <span class="text-slate-400"> ({newCount} new)</span>}
            </p>
            {newCount > 0 && (
              <Button variant="primary" size="sm" loading={allAdder.busy} onClick={addAll}>
                <Sparkles class="h-4 w-4" /> Add All New ({newCount})
              </Button>
            )}
          </div>
          {found.length === 0 ? (
            <Card className="py-10 text-center">
              <ScanSearch class="mx-auto mb-3 h-10 w-10 text-slate-300" />
              <p class="font-medium text-slate-600">No JDKs found</p>
              <p class="mt-1 text-sm text-slate-400">Try adding a JDK manually using the Versions page.</p>
            </Card>
          ) : (
            <div class="space-y-2">
              {found.map((jdk) => (
                <DiscoveredJdkRow
                  key={jdk.path}
                  jdk={jdk}
                  isAdded={added.has(jdk.path)}
                  busy={adder.busy === jdk.path}
                  onAdd={() => addOne(jdk)}
                />
              ))}
            </div>
          )}
        </div>
      )}

      {!result && !scanning && (
        <Card className="py-12 text-center" data-testid="scan-ready">
          <div class="mx-auto mb-4 flex h-14 w-14 items-center justify-center rounded-2xl bg-brand-50">
            <ScanSearch class="h-7 w-7 text-brand-500" />
          </div>
          <p class="mb-1 font-medium text-slate-700">Ready to scan</p>
          <p class="text-sm text-slate-500">Click "Scan Now" to find all JDKs installed on this machine.</p>
        </Card>
      )}
    </Screen>
  );
}
