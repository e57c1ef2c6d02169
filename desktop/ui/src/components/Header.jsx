import { RefreshCw } from 'lucide-preact';
import { StatusBadge } from './ui.jsx';
import { healthOf } from '../lib/health.js';

export function Header({ envStatus, onRefresh, refreshing }) {
  const alias = envStatus?.current_alias;
  const javaHome = envStatus?.java_home;
  return (
    <header
      class="flex h-14 shrink-0 items-center justify-between border-b border-panel-border bg-white/30 px-5 backdrop-blur-[24px]"
      data-testid="header"
    >
      <div class="flex min-w-0 items-center gap-3">
        <StatusBadge status={healthOf(envStatus)} />
        {alias ? (
          <span class="text-sm text-muted" data-testid="header-alias">
            Active: <span class="font-mono font-semibold text-ink">{alias}</span>
          </span>
        ) : (
          <span class="text-sm text-muted-soft" data-testid="header-alias">
            No version selected
          </span>
        )}
        {javaHome && (
          <span
            class="hidden max-w-[20rem] truncate font-mono text-xs text-muted-soft lg:block"
            data-testid="header-java-home"
          >
            {javaHome}
          </span>
        )}
      </div>
      <div>
        <button
          type="button"
          title="Refresh status"
          aria-label="Refresh status"
          onClick={onRefresh}
          disabled={refreshing}
          class="rounded-xl p-2 text-muted transition-colors hover:bg-white/40 hover:text-ink disabled:opacity-40"
        >
          <RefreshCw class={'h-4 w-4' + (refreshing ? ' animate-spin' : '')} />
        </button>
      </div>
    </header>
  );
}
