import { TriangleAlert } from 'lucide-preact';

const cx = (...parts) => parts.filter(Boolean).join(' ');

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
  secondary: 'app-paper text-[color:var(--ink-soft)] hover:bg-white/90 active:bg-white/95 focus-visible:ring-brand-500',
  danger:
    'bg-red-600 text-white shadow-[0_10px_28px_rgba(220,38,38,0.2)] hover:bg-red-700 active:bg-red-800 focus-visible:ring-red-500',
  ghost: 'text-[color:var(--muted)] hover:bg-white/40 active:bg-white/60 focus-visible:ring-brand-500',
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
  ok: { label: 'Healthy', cls: 'text-[#065f46] bg-[#ecfdf5]/90 border-[#a7f3d0]/70', dot: 'bg-[#10b981]' },
  warning: { label: 'Warning', cls: 'text-[#92400e] bg-[#fffbeb]/90 border-[#fde68a]/70', dot: 'bg-[#f59e0b]' },
  error: { label: 'Error', cls: 'text-[#991b1b] bg-[#fef2f2]/90 border-[#fecaca]/70', dot: 'bg-[#ef4444]' },
  inactive: {
    label: 'Inactive',
    cls: 'text-[color:var(--muted)] bg-white/60 border-[color:var(--panel-border)]',
    dot: 'bg-[color:var(--muted-soft)]',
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
            <h1 class="text-2xl font-bold text-[#0f172a]">{title}</h1>
            <p class="mt-0.5 text-sm text-[#64748b]">{subtitle}</p>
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
    <Card className="border border-[#fde68a] bg-[#fffbeb]" data-notice>
      <div class="flex items-start gap-3">
        <Icon class="mt-0.5 h-5 w-5 shrink-0 text-[#d97706]" />
        <div>
          <p class="text-sm font-medium text-[#92400e]">{title}</p>
          <p class="mt-0.5 text-xs text-[#b45309]">{children}</p>
        </div>
      </div>
    </Card>
  );
}

// The dialog layer shared by every dialog of the page.
export function DialogLayer({ onBackdrop, children }) {
  return (
    <div class="fixed inset-0 z-50 flex items-center justify-center p-4" data-dialog>
      <div class="absolute inset-0 bg-black/40 backdrop-blur-[4px]" data-backdrop onClick={onBackdrop} />
      {children}
    </div>
  );
}
