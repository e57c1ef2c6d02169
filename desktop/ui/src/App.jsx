import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { Sidebar } from './components/Sidebar.jsx';
import { Header } from './components/Header.jsx';
import { ToastContainer } from './components/Toast.jsx';
import { useLocationPath } from './router.jsx';
import { matchRoute } from './lib/routes.js';
import { getEnvStatus } from './lib/api.js';
import { DashboardPage } from './pages/DashboardPage.jsx';
import { VersionsPage } from './pages/VersionsPage.jsx';
import { ScanPage } from './pages/ScanPage.jsx';
import { DiagnosticsPage } from './pages/DiagnosticsPage.jsx';
import { SettingsPage } from './pages/SettingsPage.jsx';

export const POLL_INTERVAL_MS = 15000;

const SCREENS = {
  '/': DashboardPage,
  '/versions': VersionsPage,
  '/scan': ScanPage,
  '/doctor': DiagnosticsPage,
  '/settings': SettingsPage,
};

export function App() {
  const path = useLocationPath();
  const [envStatus, setEnvStatus] = useState(null);
  const [refreshing, setRefreshing] = useState(false);
  const mounted = useRef(true);

  const refresh = useCallback(() => {
    setRefreshing(true);
    getEnvStatus()
      .then((status) => mounted.current && setEnvStatus(status))
      .catch(() => {})
      .finally(() => mounted.current && setRefreshing(false));
  }, []);

  useEffect(() => {
    mounted.current = true;
    refresh();
    const timer = setInterval(refresh, POLL_INTERVAL_MS);
    return () => {
      mounted.current = false;
      clearInterval(timer);
    };
  }, [refresh]);

  const route = matchRoute(path);
  const Screen = route ? SCREENS[route] : null;

  return (
    <div class="flex h-screen overflow-hidden text-[color:var(--ink)]">
      <Sidebar />
      <div class="flex min-w-0 flex-1 flex-col">
        <Header envStatus={envStatus} onRefresh={refresh} refreshing={refreshing} />
        <main class="min-h-0 flex-1 overflow-hidden">{Screen && <Screen key={route} />}</main>
      </div>
      <ToastContainer />
    </div>
  );
}
