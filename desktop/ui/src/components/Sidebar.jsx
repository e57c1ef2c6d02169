import logo from '../assets/app-logo.png';
import { Link, useLocationPath } from '../router.jsx';
import { ROUTES } from '../routes.jsx';
import { isCurrentItem } from '../lib/routes.js';

export function Sidebar() {
  const path = useLocationPath();
  return (
    <aside
      class="app-shell-dark relative flex h-full w-60 shrink-0 flex-col overflow-hidden text-white"
      data-testid="sidebar"
    >
      <div class="pointer-events-none absolute -left-12 top-8 h-40 w-40 rounded-full bg-[rgba(232,120,48,0.16)] blur-[64px]" />
      <div class="pointer-events-none absolute right-0 top-28 h-48 w-48 rounded-full bg-[rgba(13,122,104,0.18)] blur-[64px]" />
      <div class="relative flex items-center gap-3 border-b border-white/[0.08] p-5">
        <img
          src={logo}
          alt="Tarnix Desk"
          class="h-10 w-10 rounded-xl bg-white/[0.08] shadow-[0_10px_24px_rgba(0,0,0,0.18)] ring-1 ring-white/[0.12]"
        />
        <div>
          <p class="text-sm font-semibold leading-tight tracking-wide text-white">Tarnix Desk</p>
          <p class="text-[0.7rem] uppercase tracking-[0.22em] text-brand-soft">Desktop v{__TARNIX_VERSION__}</p>
        </div>
      </div>
      <nav class="relative flex-1 space-y-1 overflow-y-auto px-3 py-4">
        {ROUTES.map(({ path: to, label, icon: Icon }) => {
          const current = isCurrentItem(to, path);
          return (
            <Link
              key={to}
              to={to}
              aria-current={current ? 'page' : undefined}
              class={
                'flex items-center gap-3 rounded-xl px-3.5 py-3 text-sm font-medium transition-colors ' +
                (current
                  ? 'bg-white/[0.12] text-white shadow-[inset_0_1px_0_rgba(255,255,255,0.08)]'
                  : 'text-white/[0.56] hover:bg-white/[0.06] hover:text-white')
              }
            >
              <Icon class="h-4 w-4" />
              {label}
            </Link>
          );
        })}
      </nav>
      <div class="relative border-t border-white/[0.08] px-5 py-4">
        <p class="text-[0.72rem] uppercase tracking-[0.18em] text-white/[0.35]">Windows-first Java version manager</p>
      </div>
    </aside>
  );
}
