import { useEffect, useState } from 'preact/hooks';
import { ExternalLink, FileJson, FolderOpen, Info, Settings } from 'lucide-preact';
import { Button, Card, CardHeader, NoticeCard, Screen } from '../components/ui.jsx';
import { useToast } from '../components/Toast.jsx';
import { addJdk, getConfigDir, getConfigPath, getEnvStatus, importJavaHome, openPath } from '../lib/api.js';
import { importedToast } from '../lib/text.js';
import { useAction } from '../hooks/useAction.js';

function Heading({ icon: Icon, iconClass = 'text-brand-500', children }) {
  return (
    <CardHeader>
      <div class="flex items-center gap-2">
        <Icon class={'h-4 w-4 ' + iconClass} />
        <h2 class="text-base font-semibold text-slate-800">{children}</h2>
      </div>
    </CardHeader>
  );
}

const code = 'rounded bg-slate-100 px-1 font-mono text-xs text-slate-700';

export function SettingsPage() {
  const { showToast } = useToast();
  const [configPath, setConfigPath] = useState('');
  const [configDir, setConfigDir] = useState('');
  const [elevated, setElevated] = useState(false);
  const { busy: loading, run: load } = useAction({ initial: true });
  const importer = useAction();
  const opener = useAction();

  useEffect(() => {
    load(
      async () => {
        const [path, dir, status] = await Promise.all([getConfigPath(), getConfigDir(), getEnvStatus()]);
        setConfigPath(path);
        setConfigDir(dir);
        setElevated(!!status?.is_elevated);
      },
      { quietWhenGone: true },
    );
  }, []);

  const open = (p) => opener.run(() => openPath(p), { failText: 'Could not open path' });

  const runImport = () =>
    importer.run(async () => {
      const proposal = await importJavaHome();
      if (proposal == null) {
        showToast('info', 'No valid JAVA_HOME found in the current environment.');
        return;
      }
      const [alias, path] = proposal;
      await addJdk(alias, path);
      showToast('success', importedToast(alias, path));
    });

  return (
    <Screen title="Settings" subtitle="Configuration and app information">
      {!loading && !elevated && (
        <NoticeCard icon={Info} title="Administrator mode is off">
          Tarnix Desk can still update your user environment, but system-wide HKLM JAVA_HOME and PATH changes require
          reopening the app as Administrator.
        </NoticeCard>
      )}

      <Card data-testid="config-card">
        <Heading icon={FileJson}>Config File</Heading>
        {loading ? (
          <div class="space-y-2" data-testid="config-loading">
            <div class="h-4 w-3/4 animate-pulse rounded bg-slate-100" />
            <div class="h-4 w-1/2 animate-pulse rounded bg-slate-100" />
          </div>
        ) : (
          <div>
            <p class="mb-1 text-xs text-slate-500">Config file</p>
            <div class="flex items-center gap-2">
              <code
                class="min-w-0 flex-1 truncate rounded-lg border border-slate-200 bg-slate-50 px-3 py-2 font-mono text-xs text-slate-700"
                data-testid="config-path"
              >
                {configPath}
              </code>
              <Button
                variant="ghost"
                size="sm"
                title="Open config folder"
                aria-label="Open config folder"
                onClick={() => open(configDir)}
              >
                <FolderOpen class="h-4 w-4" />
              </Button>
            </div>
            <div class="mt-3 flex gap-2">
              <Button variant="secondary" size="sm" onClick={() => open(configPath)}>
                <ExternalLink class="h-4 w-4" />
                Open Config File
              </Button>
              <Button variant="secondary" size="sm" onClick={() => open(configDir)}>
                <FolderOpen class="h-4 w-4" />
                Open Config Folder
              </Button>
            </div>
          </div>
        )}
      </Card>

      <Card>
        <Heading icon={Settings}>Import</Heading>
        <p class="mb-1 text-sm text-slate-700">Import existing JAVA_HOME</p>
        <p class="mb-3 text-xs text-slate-500">
          If JAVA_HOME is already set in your user environment, import it as a managed alias.
        </p>
        <Button variant="secondary" size="sm" loading={importer.busy} onClick={runImport}>
          Import JAVA_HOME
        </Button>
      </Card>

      <Card>
        <Heading icon={Info}>About</Heading>
        <div class="space-y-2 text-sm text-slate-600">
          <div class="flex justify-between">
            <span>App version</span>
            <span class="font-mono text-slate-800">{__TARNIX_VERSION__}</span>
          </div>
          <div class="flex justify-between">
            <span>Platform</span>
            <span class="font-mono text-slate-800">Windows</span>
          </div>
          <div class="flex justify-between">
            <span>Built with</span>
            <span class="font-mono text-slate-800">C++ · WebView2 · Preact · Tailwind CSS</span>
          </div>
        </div>
      </Card>

      <Card>
        <Heading icon={Info} iconClass="text-slate-400">
          How it works
        </Heading>
        <ol class="space-y-2 text-sm text-slate-600">
          <li class="flex items-start gap-2">
            <span class="mt-0.5 font-bold text-brand-500">1.</span>
            <span>
              Changes are written to your <strong>user environment</strong> (HKCU\Environment), not system-wide.
            </span>
          </li>
          <li class="flex items-start gap-2">
            <span class="mt-0.5 font-bold text-brand-500">2.</span>
            <span>
              A <code class={code}>WM_SETTINGCHANGE</code> broadcast notifies new processes immediately.
            </span>
          </li>
          <li class="flex items-start gap-2">
            <span class="mt-0.5 font-bold text-brand-500">3.</span>
            <span>Already-open terminals won't reflect the change — open a new one.</span>
          </li>
          <li class="flex items-start gap-2">
            <span class="mt-0.5 font-bold text-brand-500">4.</span>
            <span>
              Use <code class={code}>{'tarnix export-shell <alias>'}</code> to apply inline in the current terminal.
            </span>
          </li>
        </ol>
      </Card>
    </Screen>
  );
}
