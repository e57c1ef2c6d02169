import { createContext } from 'preact';
import { useCallback, useContext, useEffect, useRef, useState } from 'preact/hooks';
import { CircleCheck, CircleX, TriangleAlert, Info, X } from 'lucide-preact';
import { TOAST_LIFETIME_MS, appendToast, makeToastId, withoutToast } from '../lib/toasts.js';

const ToastContext = createContext(null);

export function ToastProvider({ children }) {
  const [toasts, setToasts] = useState([]);
  const timers = useRef(new Set());

  const removeToast = useCallback((id) => {
    setToasts((list) => withoutToast(list, id));
  }, []);

  const showToast = useCallback(
    (type, message) => {
      const id = makeToastId();
      setToasts((list) => appendToast(list, { id, type, message }));
      const timer = setTimeout(() => {
        timers.current.delete(timer);
        removeToast(id);
      }, TOAST_LIFETIME_MS);
      timers.current.add(timer);
    },
    [removeToast],
  );

  useEffect(() => () => timers.current.forEach(clearTimeout), []);

  return <ToastContext.Provider value={{ toasts, showToast, removeToast }}>{children}</ToastContext.Provider>;
}

export function useToast() {
  const ctx = useContext(ToastContext);
  if (!ctx) throw new Error('useToast must be used inside ToastProvider');
  return ctx;
}

// Icon, and the colour of the icon and the left edge, of each toast type.
const LOOK = {
  success: { Icon: CircleCheck, edge: 'border-l-emerald-500', text: 'text-emerald-500' },
  error: { Icon: CircleX, edge: 'border-l-red-500', text: 'text-red-500' },
  warning: { Icon: TriangleAlert, edge: 'border-l-amber-500', text: 'text-amber-500' },
  info: { Icon: Info, edge: 'border-l-brand-500', text: 'text-brand-500' },
};

export function ToastContainer() {
  const { toasts, removeToast } = useToast();
  return (
    <div class="pointer-events-none fixed bottom-4 right-4 z-[100] flex flex-col gap-2" data-testid="toasts">
      {toasts.map((t) => {
        const { Icon, edge, text } = LOOK[t.type] || LOOK.info;
        return (
          <div
            key={t.id}
            role="status"
            data-toast={t.type}
            class={`app-paper-strong pointer-events-auto flex w-80 max-w-sm items-start gap-3 rounded-2xl border-l-4 ${edge} px-4 py-3 animate-in fade-in slide-in-from-right duration-200`}
          >
            <Icon class={`mt-0.5 h-5 w-5 shrink-0 ${text}`} />
            <p class="flex-1 text-sm leading-relaxed text-ink-soft">{t.message}</p>
            <button
              type="button"
              aria-label="Close"
              class="text-muted transition-colors hover:text-ink"
              onClick={() => removeToast(t.id)}
            >
              <X class="h-4 w-4" />
            </button>
          </div>
        );
      })}
    </div>
  );
}
