import { useState } from 'preact/hooks';
import { CircleCheck, PackagePlus, ScanSearch, Sparkles } from 'lucide-preact';
import { Button, Card, Screen } from '../components/ui.jsx';
import { useToast } from '../components/Toast.jsx';
import { addAllDiscovered, addDiscoveredJdk, scanJdks } from '../lib/api.js';
import { addAllToast, errorText, newRecords } from '../lib/text.js';

export function DiscoveredJdkRow({ jdk, isAdded, busy, onAdd }) {
  const done = jdk.already_configured || isAdded;
  const second = [jdk.vendor, jdk.detected_version].some((x) => x != null && x !== '');
  return (
    <Card padding="sm" className={'transition-colors' + (done ? ' opacity-70' : '')} data-found={jdk.path}>
      <div class="flex items-center gap-3">
        <div
          class={
            'flex h-8 w-8 shrink-0 items-center justify-center rounded-lg ' +
            (done ? 'bg-[#ecfdf5] text-[#059669]' : 'bg-[#e8f7f2] text-[#095e50]')
          }
        >
          {done ? <CircleCheck class="h-4 w-4" /> : <PackagePlus class="h-4 w-4" />}
        </div>
        <div class="min-w-0 flex-1">
          <div class="flex flex-wrap items-center gap-2">
            <span class="truncate font-mono text-sm font-medium text-[#0f172a]">{jdk.path}</span>
            {done ? (
              <span class="text-xs font-medium text-[#059669]">{isAdded ? 'Just added' : 'Already configured'}</span>
            ) : (
              <span class="text-xs text-[#94a3b8]">
                Suggested alias: <code class="font-mono">{jdk.suggested_alias}</code>
              </span>
            )}
          </div>
          {second && (
            <p class="mt-0.5 text-xs text-[#94a3b8]">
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
  const [scanning, setScanning] = useState(false);
  const [result, setResult] = useState(null);
  const [addingAll, setAddingAll] = useState(false);
  const [added, setAdded] = useState(() => new Set());
  const [busyPath, setBusyPath] = useState(null);

  const scan = async () => {
    setScanning(true);
    setResult(null);
    setAdded(new Set());
    try {
      const reply = await scanJdks();
      setResult(reply);
      if (reply.found.length === 0) showToast('info', 'No JDKs found in common install locations.');
    } catch (e) {
      showToast('error', errorText(e));
    } finally {
      setScanning(false);
    }
  };

  const addOne = async (jdk) => {
    setBusyPath(jdk.path);
    try {
      const alias = await addDiscoveredJdk(jdk.path, jdk.suggested_alias);
      setAdded((s) => new Set(s).add(jdk.path));
      showToast('success', `Added as '${alias}'`);
    } catch (e) {
      showToast('error', errorText(e));
    } finally {
      setBusyPath(null);
    }
  };

  const addAll = async () => {
    if (!result) return;
    const chosen = newRecords(result.found, added);
    if (chosen.length === 0) {
      showToast('info', 'All discovered JDKs are already configured.');
      return;
    }
    setAddingAll(true);
    try {
      const aliases = await addAllDiscovered(chosen);
      setAdded((s) => {
        const next = new Set(s);
        chosen.forEach((j) => next.add(j.path));
        return next;
      });
      showToast('success', addAllToast(aliases));
    } catch (e) {
      showToast('error', errorText(e));
    } finally {
      setAddingAll(false);
    }
  };

  const found = result?.found ?? [];
  const newCount = result ? newRecords(found, added).length : 0;

  return (
    <Screen title="Scan" subtitle="Discover installed JDKs on your system">
      <Card>
        <div class="flex items-center justify-between gap-4">
          <div>
            <p class="mb-1 font-medium text-[#1e293b]">Auto-discover JDK installations</p>
            <p class="text-sm text-[#64748b]">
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
            <p class="text-sm font-medium text-[#334155]" data-testid="found-line">
              Found <span class="font-bold text-[#095e50]">{found.length}</span> JDK{found.length === 1 ? '' : 's'}
              {found.length > 0 && <span class="text-[#94a3b8]"> ({newCount} new)</span>}
            </p>
            {newCount > 0 && (
              <Button variant="primary" size="sm" loading={addingAll} onClick={addAll}>
                <Sparkles class="h-4 w-4" /> Add All New ({newCount})
              </Button>
            )}
          </div>
          {found.length === 0 ? (
            <Card className="py-10 text-center">
              <ScanSearch class="mx-auto mb-3 h-10 w-10 text-[#cbd5e1]" />
              <p class="font-medium text-[#475569]">No JDKs found</p>
              <p class="mt-1 text-sm text-[#94a3b8]">Try adding a JDK manually using the Versions page.</p>
            </Card>
          ) : (
            <div class="space-y-2">
              {found.map((jdk) => (
                <DiscoveredJdkRow
                  key={jdk.path}
                  jdk={jdk}
                  isAdded={added.has(jdk.path)}
                  busy={busyPath === jdk.path}
                  onAdd={() => addOne(jdk)}
                />
              ))}
            </div>
          )}
        </div>
      )}

      {!result && !scanning && (
        <Card className="py-12 text-center" data-testid="scan-ready">
          <div class="mx-auto mb-4 flex h-14 w-14 items-center justify-center rounded-2xl bg-[#e8f7f2]">
            <ScanSearch class="h-7 w-7 text-[#0d7a68]" />
          </div>
          <p class="mb-1 font-medium text-[#334155]">Ready to scan</p>
          <p class="text-sm text-[#64748b]">Click "Scan Now" to find all JDKs installed on this machine.</p>
        </Card>
      )}
    </Screen>
  );
}
