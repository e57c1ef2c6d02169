import { Activity, LayoutDashboard, List, ScanSearch, Settings } from 'lucide-preact';
import { DashboardPage } from './pages/DashboardPage.jsx';
import { VersionsPage } from './pages/VersionsPage.jsx';
import { ScanPage } from './pages/ScanPage.jsx';
import { DiagnosticsPage } from './pages/DiagnosticsPage.jsx';
import { SettingsPage } from './pages/SettingsPage.jsx';

// The page's screens, in the order of the sidebar: the path after "#", the
// navigation item's label and icon, and the screen the main area shows.
export const ROUTES = [
  { path: '/', label: 'Dashboard', icon: LayoutDashboard, screen: DashboardPage },
  { path: '/versions', label: 'Versions', icon: List, screen: VersionsPage },
  { path: '/scan', label: 'Scan', icon: ScanSearch, screen: ScanPage },
  { path: '/doctor', label: 'Diagnostics', icon: Activity, screen: DiagnosticsPage },
  { path: '/settings', label: 'Settings', icon: Settings, screen: SettingsPage },
];
