import { useEffect, useRef, useState } from 'preact/hooks';
import { CircleCheck, CircleX } from 'lucide-preact';
import { Button, DialogLayer } from '../components/ui.jsx';
import { useToast } from '../components/Toast.jsx';
import { addJdk, getSuggestedAlias, pickFolder, probeJdkMetadata } from '../lib/api.js';
import { errorText, isBlank, validJdkNote } from '../lib/text.js';

const INPUT =
  'w-full rounded-lg border border-[#cbd5e1] bg-white px-3 py-2 font-mono text-sm text-[#0f172a] placeholder:text-[#9ca3af] focus:outline-none focus:ring-2 focus:ring-[#0d7a68]';
const LABEL = 'mb-1.5 block text-xs font-medium text-[#475569]';

export function AddJdkModal({ onClose, onAdded }) {
  const { showToast } = useToast();
  const [path, setPath] = useState('');
  const [alias, setAlias] = useState('');
  const [probing, setProbing] = useState(false);
  const [probeError, setProbeError] = useState(null);
  const [adding, setAdding] = useState(false);
  const [probeInfo, setProbeInfo] = useState(null);
  const alive = useRef(true);
  const aliasRef = useRef('');

  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  const changeAlias = (text) => {
    aliasRef.current = text;
    setAlias(text);
  };

  const changePath = (text) => {
    setPath(text);
    setProbeError(null);
    setProbeInfo(null);
  };

  const probe = async (text) => {
    if (isBlank(text)) return;
    setProbing(true);
    setProbeError(null);
    try {
      const [ver, vendor] = await probeJdkMetadata(text);
      if (!alive.current) return;
      setProbeInfo({ ver, vendor });
      const suggestion = await getSuggestedAlias(text, ver);
      if (!alive.current) return;
      // Only an empty alias field takes the suggestion; anything typed stays.
      if (aliasRef.current === '') changeAlias(suggestion);
    } catch (e) {
      if (!alive.current) return;
      setProbeError(errorText(e));
      setProbeInfo(null);
    } finally {
      if (alive.current) setProbing(false);
    }
  };

  const browse = async () => {
    let picked;
    try {
      picked = await pickFolder('Select JDK root folder');
    } catch (e) {
      if (alive.current) showToast('error', errorText(e));
      return;
    }
    if (!alive.current || typeof picked !== 'string') return;
    changePath(picked);
    probe(picked);
  };

  const add = async () => {
    if (isBlank(path) || isBlank(alias)) return;
    const a = alias.trim();
    const p = path.trim();
    setAdding(true);
    try {
      await addJdk(a, p);
      showToast('success', `Added ${a} successfully`);
      onAdded();
    } catch (e) {
      showToast('error', errorText(e));
    } finally {
      if (alive.current) setAdding(false);
    }
  };

  const addDisabled = isBlank(path) || isBlank(alias) || probeError != null;

  return (
    <DialogLayer onBackdrop={onClose}>
      <div
        class="relative w-full max-w-md rounded-2xl border border-[#e2e8f0] bg-white p-6 shadow-[0_25px_50px_-12px_rgba(0,0,0,0.25)]"
        role="dialog"
        data-testid="add-jdk-modal"
      >
        <h3 class="mb-5 text-base font-semibold text-[#0f172a]">Add JDK</h3>
        <div class="space-y-4">
          <div>
            <label class={LABEL} for="jdk-path">
              JDK Path
            </label>
            <div class="flex gap-2">
              <input
                id="jdk-path"
                type="text"
                class={INPUT}
                placeholder="C:\Program Files\Java\jdk-21"
                value={path}
                onInput={(e) => changePath(e.currentTarget.value)}
                onBlur={(e) => probe(e.currentTarget.value)}
              />
              <Button variant="secondary" size="sm" onClick={browse}>
                Browse
              </Button>
            </div>
          </div>
          {probing && <p class="animate-pulse text-xs text-[#64748b]">Probing JDK…</p>}
          {probeInfo && (
            <div
              class="flex items-center gap-2 rounded-lg border border-[#a7f3d0] bg-[#ecfdf5] p-2.5"
              data-testid="probe-info"
            >
              <CircleCheck class="h-4 w-4 shrink-0 text-[#059669]" />
              <span class="whitespace-pre-wrap text-xs text-[#047857]">{validJdkNote(probeInfo)}</span>
            </div>
          )}
          {probeError != null && (
            <div
              class="flex items-start gap-2 rounded-lg border border-[#fecaca] bg-[#fef2f2] p-2.5"
              data-testid="probe-error"
            >
              <CircleX class="mt-0.5 h-4 w-4 shrink-0 text-[#dc2626]" />
              <span class="text-xs text-[#b91c1c]">{probeError}</span>
            </div>
          )}
          <div>
            <label class={LABEL} for="jdk-alias">
              Alias
            </label>
            <input
              id="jdk-alias"
              type="text"
              class={INPUT}
              placeholder="java21"
              value={alias}
              onInput={(e) => changeAlias(e.currentTarget.value)}
            />
            <p class="mt-1 text-xs text-[#94a3b8]">Short name used with 'tarnix use'</p>
          </div>
        </div>
        <div class="mt-6 flex justify-end gap-3">
          <Button variant="secondary" size="sm" onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" size="sm" loading={adding} disabled={addDisabled} onClick={add}>
            Add JDK
          </Button>
        </div>
      </div>
    </DialogLayer>
  );
}
