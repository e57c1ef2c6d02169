import { useLayoutEffect } from 'preact/hooks';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

// The open dialog layers in document order; they share one stacking level, so
// the last one lies on top.
function openLayers() {
  return [...document.querySelectorAll('[data-dialog]')];
}

// The element that last took focus. A button that is disabled while its
// action runs (Verify, say) drops focus to the page before the dialog that the
// action opens appears; focus then returns to that button, not to nothing.
let lastFocused = null;
if (typeof document !== 'undefined') {
  document.addEventListener('focusin', (e) => {
    if (!e.target.closest?.('[data-dialog]')) lastFocused = e.target;
  });
}

// Keeps keyboard focus inside a dialog's panel while its layer is the topmost
// one: the panel takes focus when the dialog opens, Tab and Shift+Tab wrap
// around its controls, and focus that lands outside is brought back. When the
// dialog goes, focus returns to the dialog below it, else to the element that
// had it before the dialog opened.
export function useFocusTrap(layerRef, panelRef) {
  // A layout effect: focus moves in the same step that puts the dialog on the page.
  useLayoutEffect(() => {
    const layer = layerRef.current;
    const panel = panelRef.current;
    const opener =
      document.activeElement && document.activeElement !== document.body ? document.activeElement : lastFocused;
    const onTop = () => openLayers().at(-1) === layer;

    if (onTop()) panel.focus();

    const onFocusIn = (e) => {
      if (onTop() && !layer.contains(e.target)) panel.focus();
    };
    const onKeyDown = (e) => {
      if (e.key !== 'Tab' || !onTop()) return;
      const items = [...panel.querySelectorAll(FOCUSABLE)];
      const active = document.activeElement;
      if (items.length === 0) {
        e.preventDefault();
        panel.focus();
      } else if (e.shiftKey && (active === items[0] || !items.includes(active))) {
        e.preventDefault();
        items.at(-1).focus();
      } else if (!e.shiftKey && (active === items.at(-1) || !panel.contains(active))) {
        e.preventDefault();
        items[0].focus();
      }
    };
    document.addEventListener('focusin', onFocusIn);
    document.addEventListener('keydown', onKeyDown);

    return () => {
      document.removeEventListener('focusin', onFocusIn);
      document.removeEventListener('keydown', onKeyDown);
      const below = openLayers()
        .filter((l) => l !== layer)
        .at(-1);
      if (below) below.querySelector('[role="dialog"]')?.focus();
      else if (opener?.isConnected && opener !== document.body) opener.focus();
    };
  }, []);
}
