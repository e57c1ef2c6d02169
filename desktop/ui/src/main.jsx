import { render } from 'preact';
import './index.css';
import { ToastProvider } from './components/Toast.jsx';
import { HashRouter } from './router.jsx';
import { App } from './App.jsx';

render(
  <ToastProvider>
    <HashRouter>
      <App />
    </HashRouter>
  </ToastProvider>,
  document.getElementById('root'),
);
