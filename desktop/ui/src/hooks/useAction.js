import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { useToast } from '../components/Toast.jsx';
import { errorText } from '../lib/text.js';

// One screen action: its busy mark, its error toast and a guard against
// changes after the component has gone.
//
// `busy` is `initial` at first, the mark of the run started last while runs
// are in flight, and `idle` again as soon as one of them ends (runs are not
// queued: whichever ends first clears the mark).
//
// `run(task, options)` calls `task(alive)`, where `alive()` tells whether the
// component is still mounted, and returns its result (undefined on failure).
// A failure shows an `error` toast with the failure's text, or `failText` when
// given; `onError(reason)` handles it instead of the toast (only while
// mounted). The toast is shown also after the component has gone, since the
// toasts outlive the screens, unless `quietWhenGone` is set. Once unmounted,
// `run` starts nothing.
export function useAction({ idle = false, initial = idle } = {}) {
  const { showToast } = useToast();
  const [busy, setBusy] = useState(initial);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const alive = useCallback(() => mounted.current, []);

  const run = useCallback(
    async (task, { mark = true, failText, onError, quietWhenGone = false } = {}) => {
      if (!mounted.current) return undefined;
      setBusy(mark);
      try {
        return await task(alive);
      } catch (reason) {
        if (onError) {
          if (mounted.current) onError(reason);
        } else if (mounted.current || !quietWhenGone) {
          showToast('error', failText ?? errorText(reason));
        }
        return undefined;
      } finally {
        if (mounted.current) setBusy(idle);
      }
    },
    [alive, idle, showToast],
  );

  return { busy, run, alive };
}
