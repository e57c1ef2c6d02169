import { useId } from 'preact/hooks';
import { TriangleAlert } from 'lucide-preact';
import { Button, DialogLayer } from './ui.jsx';

export function ConfirmDialog({
  open,
  title,
  message,
  confirmLabel = 'Confirm',
  cancelLabel = 'Cancel',
  variant = 'danger',
  onConfirm,
  onCancel,
}) {
  const titleId = useId();
  if (!open) return null;
  return (
    <DialogLayer
      onBackdrop={onCancel}
      labelledBy={titleId}
      className="app-paper-strong relative w-full max-w-md rounded-[1.4rem] p-6"
      data-testid="confirm-dialog"
    >
      <div class="flex items-start gap-4">
        <div class="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-red-50/90">
          <TriangleAlert class="h-5 w-5 text-red-600" />
        </div>
        <div>
          <h3 id={titleId} class="mb-1 text-base font-semibold text-ink">
            {title}
          </h3>
          <p class="text-sm text-muted">{message}</p>
        </div>
      </div>
      <div class="mt-6 flex justify-end gap-3">
        <Button variant="secondary" size="sm" onClick={onCancel}>
          {cancelLabel}
        </Button>
        <Button variant={variant} size="sm" onClick={onConfirm}>
          {confirmLabel}
        </Button>
      </div>
    </DialogLayer>
  );
}
