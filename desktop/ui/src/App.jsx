import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { Sidebar } from './components/Sidebar.jsx';
import { Header } from './components/Header.jsx';
import { ToastContainer } from './components/Toast.jsx';
import { useLocationPath } from './router.jsx';
import { ROUTES } from './routes.jsx';
import { matchRoute } from './lib/routes.js';
import { getEnvStatus } from './lib/api.js';
import { useAction } from './hooks/useAction.js';

export const POLL_INTERVAL_MS = 15000;

export function App() {
  const path = useLocationPath();
  const [envStatus, setEnvStatus] = useState(null);
  const { busy: refreshing, run } = useAction();

  // The shell's status requests still in flight.
  const asking = useRef(0);

  // A failed refresh is silent: the header keeps what it showed.
  const refresh = useCallback(
    () =>
      run(
        async () => {
          asking.current += 1;
          try {
            setEnvStatus(await getEnvStatus());
          } finally {
            asking.current -= 1;
          }
        },
        { onError: () => {} },
      ),
    [run],
  );

  // A timed refresh is skipped while the last one is still in flight, so
  // that a slow answer does not pile requests up behind it.
  useEffect(() => {
    refresh();
    const timer = setInterval(() => {
      if (asking.current === 0) refresh();
    }, POLL_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [refresh]);

  const route = matchRoute(ROUTES, path);
  const Screen = route?.screen;

  return (
    <div class="flex h-screen overflow-hidden text-ink">
      <Sidebar />
      <div class="flex min-w-0 flex-1 flex-col">
        <Header envStatus={envStatus} onRefresh={refresh} refreshing={refreshing} />
        <main class="min-h-0 flex-1 overflow-hidden">{Screen && <Screen key={route.path} />}</main>
      </div>
      <ToastContainer />
    </div>
  );
}
