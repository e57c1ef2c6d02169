import { useId, useRef, useState } from 'preact/hooks';
import { CircleCheck, CircleX } from 'lucide-preact';
import { Button, DialogLayer } from '../components/ui.jsx';
import { useToast } from '../components/Toast.jsx';
import { addJdk, getSuggestedAlias, pickFolder, probeJdkMetadata } from '../lib/api.js';
import { errorText, isBlank, validJdkNote } from '../lib/text.js';
import { useAction } from '../hooks/useAction.js';

const INPUT =
  'w-full rounded-lg border border-slate-300 bg-white px-3 py-2 font-mono text-sm text-slate-900 placeholder:text-gray-400 focus:outline-none focus:ring-2 focus:ring-brand-500';
const LABEL = 'mb-1.5 block text-xs font-medium text-slate-600';

export function AddJdkModal({ onClose, onAdded }) {
  const { showToast } = useToast();
  const titleId = useId();
  const [path, setPath] = useState('');
  const [alias, setAlias] = useState('');
  const prober = useAction();
  const [probeError, setProbeError] = useState(null);
  const adder = useAction();
  const [probeInfo, setProbeInfo] = useState(null);
  const picker = useAction();
  const aliasRef = useRef('');
  const probing = prober.busy;
  const adding = adder.busy;

  const changeAlias = (text) => {
    aliasRef.current = text;
    setAlias(text);
  };

  const changePath = (text) => {
    setPath(text);
    setProbeError(null);
    setProbeInfo(null);
  };

  // A probe in flight when the dialog closes has no further effect.
  const probe = (text) => {
    if (isBlank(text)) return;
    setProbeError(null);
    prober.run(
      async (alive) => {
        const [ver, vendor] = await probeJdkMetadata(text);
        if (!alive()) return;
        setProbeInfo({ ver, vendor });
        const suggestion = await getSuggestedAlias(text, ver);
        if (!alive()) return;
        // Only an empty alias field takes the suggestion; anything typed stays.
        if (aliasRef.current === '') changeAlias(suggestion);
      },
      {
        onError: (e) => {
          setProbeError(errorText(e));
          setProbeInfo(null);
        },
      },
    );
  };

  const browse = () =>
    picker.run(
      async (alive) => {
        const picked = await pickFolder('Select JDK root folder');
        if (!alive() || typeof picked !== 'string') return;
        changePath(picked);
        probe(picked);
      },
      { quietWhenGone: true },
    );

  // An add in flight when the dialog closes still completes, toasts included.
  const add = () => {
    if (isBlank(path) || isBlank(alias)) return;
    const a = alias.trim();
    const p = path.trim();
    adder.run(async () => {
      await addJdk(a, p);
      showToast('success', `Added ${a} successfully`);
      onAdded();
    });
  };

  const addDisabled = isBlank(path) || isBlank(alias) || probeError != null;

  return (
    <DialogLayer
      onBackdrop={onClose}
      labelledBy={titleId}
      className="relative w-full max-w-md rounded-2xl border border-slate-200 bg-white p-6 shadow-[0_25px_50px_-12px_rgba(0,0,0,0.25)]"
      data-testid="add-jdk-modal"
    >
      <h3 id={titleId} class="mb-5 text-base font-semibold text-slate-900">
        Add JDK
      </h3>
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
        {probing && <p class="animate-pulse text-xs text-slate-500">Probing JDK…</p>}
        {probeInfo && (
          <div
            class="flex items-center gap-2 rounded-lg border border-emerald-200 bg-emerald-50 p-2.5"
            data-testid="probe-info"
          >
            <CircleCheck class="h-4 w-4 shrink-0 text-emerald-600" />
            <span class="whitespace-pre-wrap text-xs text-emerald-700">{validJdkNote(probeInfo)}</span>
          </div>
        )}
        {probeError != null && (
          <div
            class="flex items-start gap-2 rounded-lg border border-red-200 bg-red-50 p-2.5"
            data-testid="probe-error"
          >
            <CircleX class="mt-0.5 h-4 w-4 shrink-0 text-red-600" />
            <span class="text-xs text-red-700">{probeError}</span>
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
          <p class="mt-1 text-xs text-slate-400">Short name used with 'tarnix use'</p>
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
    </DialogLayer>
  );
}
