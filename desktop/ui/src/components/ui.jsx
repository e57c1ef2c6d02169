import { useRef } from 'preact/hooks';
import { TriangleAlert } from 'lucide-preact';
import { useFocusTrap } from './focusTrap.js';

export const cx = (...parts) => parts.filter(Boolean).join(' ');

const PADDING = { none: '', sm: 'p-4', md: 'p-5', lg: 'p-6' };

export function Card({ children, className, padding = 'md', style, onClick, ...rest }) {
  return (
    <div class={cx('app-paper rounded-2xl', PADDING[padding], className)} style={style} onClick={onClick} {...rest}>
      {children}
    </div>
  );
}

export function CardHeader({ children, className }) {
  return <div class={cx('mb-4 flex items-center justify-between gap-4', className)}>{children}</div>;
}

const VARIANTS = {
  primary:
    'bg-accent-500 text-[#1a0b04] shadow-[0_10px_28px_rgba(232,120,48,0.24)] hover:bg-accent-400 active:bg-accent-600 focus-visible:ring-accent-500',
  secondary: 'app-paper text-ink-soft hover:bg-white/90 active:bg-white/95 focus-visible:ring-brand-500',
  danger:
    'bg-red-600 text-white shadow-[0_10px_28px_rgba(220,38,38,0.2)] hover:bg-red-700 active:bg-red-800 focus-visible:ring-red-500',
  ghost: 'text-muted hover:bg-white/40 active:bg-white/60 focus-visible:ring-brand-500',
};

const SIZES = {
  sm: 'px-3 py-1.5 text-xs gap-1.5',
  md: 'px-4 py-2 text-sm gap-2',
  lg: 'px-5 py-2.5 text-base gap-2',
};

export function Spinner() {
  return (
    <svg class="h-4 w-4 animate-spin" viewBox="0 0 24 24" fill="none" data-spinner>
      <circle class="opacity-25" cx="12" cy="12" r="10" stroke="currentColor" stroke-width="4" />
      <path class="opacity-75" fill="currentColor" d="M4 12a8 8 0 0 1 8-8V0C5.373 0 0 5.373 0 12h4z" />
    </svg>
  );
}

export function Button({
  variant = 'primary',
  size = 'md',
  loading = false,
  disabled = false,
  className,
  children,
  ...rest
}) {
  return (
    <button
      type="button"
      {...rest}
      disabled={disabled || loading}
      class={cx(
        'inline-flex items-center justify-center rounded-lg font-medium transition-colors duration-150',
        'focus:outline-none focus-visible:ring-2 focus-visible:ring-offset-2 focus-visible:ring-offset-white',
        'disabled:cursor-not-allowed disabled:opacity-50',
        VARIANTS[variant] || VARIANTS.primary,
        SIZES[size] || SIZES.md,
        className,
      )}
    >
      {loading && <Spinner />}
      {children}
    </button>
  );
}

const BADGES = {
  ok: { label: 'Healthy', cls: 'text-emerald-800 bg-emerald-50/90 border-emerald-200/70', dot: 'bg-emerald-500' },
  warning: { label: 'Warning', cls: 'text-amber-800 bg-amber-50/90 border-amber-200/70', dot: 'bg-amber-500' },
  error: { label: 'Error', cls: 'text-red-800 bg-red-50/90 border-red-200/70', dot: 'bg-red-500' },
  inactive: {
    label: 'Inactive',
    cls: 'text-muted bg-white/60 border-panel-border',
    dot: 'bg-muted-soft',
  },
};

export function StatusBadge({ status, label, className }) {
  const b = BADGES[status] || BADGES.inactive;
  return (
    <span
      data-badge={status}
      class={cx(
        'inline-flex items-center gap-1.5 rounded-full border px-2.5 py-1 text-xs font-medium backdrop-blur-[4px]',
        b.cls,
        className,
      )}
    >
      <span class={cx('h-1.5 w-1.5 rounded-full', b.dot)} />
      {label ?? b.label}
    </span>
  );
}

// The screen frame: fills the main area and scrolls its own content.
export function Screen({ title, subtitle, actions, children }) {
  return (
    <div class="h-full overflow-y-auto">
      <div class="space-y-6 p-6">
        <div class="flex items-center justify-between gap-4">
          <div>
            <h1 class="text-2xl font-bold text-slate-900">{title}</h1>
            <p class="mt-0.5 text-sm text-slate-500">{subtitle}</p>
          </div>
          {actions}
        </div>
        {children}
      </div>
    </div>
  );
}

export function NoticeCard({ icon: Icon = TriangleAlert, title, children }) {
  return (
    <Card className="border border-amber-200 bg-amber-50" data-notice>
      <div class="flex items-start gap-3">
        <Icon class="mt-0.5 h-5 w-5 shrink-0 text-amber-600" />
        <div>
          <p class="text-sm font-medium text-amber-800">{title}</p>
          <p class="mt-0.5 text-xs text-amber-700">{children}</p>
        </div>
      </div>
    </Card>
  );
}

// The dialog layer shared by every dialog of the page: a backdrop that acts as
// the dialog's cancel, and the panel, a modal dialog named by the element
// with the id `labelledBy`, which keeps keyboard focus inside while open.
// Every other property goes to the panel.
export function DialogLayer({ onBackdrop, labelledBy, className, children, ...rest }) {
  const layer = useRef(null);
  const panel = useRef(null);
  useFocusTrap(layer, panel);
  return (
    <div ref={layer} class="fixed inset-0 z-50 flex items-center justify-center p-4" data-dialog>
      <div class="absolute inset-0 bg-black/40 backdrop-blur-[4px]" data-backdrop onClick={onBackdrop} />
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        tabIndex={-1}
        class={cx(className, 'focus:outline-none')}
        {...rest}
      >
        {children}
      </div>
    </div>
  );
}
