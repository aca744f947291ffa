// Pieces every screen shares: texts with their emphasis marks, the dialog
// frame with its focus trap, the password strength meter.

import type { ComponentChildren, RefObject } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Params } from '../core';
import { useServices, useT } from './context';

// A catalogue text with **strong** and *emphasised* runs drawn as such.
export function Runs({ k, params }: { k: string; params?: Params }) {
  const { core } = useServices();
  return (
    <>
      {core.runs(k, params).map((run, i) =>
        run.kind === 'strong' ? <strong key={i}>{run.text}</strong>
        : run.kind === 'emphasis' ? <em key={i}>{run.text}</em>
        : <span key={i}>{run.text}</span>)}
    </>
  );
}

const focusableSelector =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusables(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(focusableSelector))
    .filter((e) => e.offsetParent !== null || e === document.activeElement);
}

// Keeps the keyboard inside a modal dialog: Tab and Shift+Tab wrap inside,
// Escape runs `onClose` when there is one; the focus goes back where it was
// when the dialog goes.
export function useFocusTrap(container: RefObject<HTMLElement | null>, onClose?: () => void) {
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    const previous = document.activeElement as HTMLElement | null;
    const root = container.current;
    if (root && !root.contains(document.activeElement)) root.focus();
    const onKey = (event: KeyboardEvent) => {
      const box = container.current;
      if (!box) return;
      if (event.key === 'Escape') {
        if (close.current) {
          event.preventDefault();
          close.current();
        }
        return;
      }
      if (event.key !== 'Tab') return;
      event.preventDefault();
      const list = focusables(box);
      if (list.length === 0) {
        box.focus();
        return;
      }
      const index = list.indexOf(document.activeElement as HTMLElement);
      const next = index < 0 ? (event.shiftKey ? list.length - 1 : 0)
                 : (index + (event.shiftKey ? -1 : 1) + list.length) % list.length;
      list[next].focus();
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      if (previous && document.contains(previous)) previous.focus();
    };
  }, []);
}

// A click beside the dialog closes it too, unless `keepOnBackdrop` (a
// recovery code must not vanish under a stray click).
export function Modal({ labelledBy, onClose, wide, children, className, keepOnBackdrop }:
    { labelledBy: string; onClose?: () => void; wide?: boolean; children: ComponentChildren; className?: string;
      keepOnBackdrop?: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  useFocusTrap(box, onClose);
  return (
    <div class="backdrop" onMouseDown={(e) => { if (e.target === e.currentTarget && !keepOnBackdrop) onClose?.(); }}>
      <div ref={box} class={`dialog ${wide ? 'wide' : ''} ${className ?? ''}`} role="dialog" aria-modal="true"
           aria-labelledby={labelledBy} tabIndex={-1}>
        {children}
      </div>
    </div>
  );
}

const strengthColours = ['#dc2626', '#dc2626', '#f59e0b', '#65a30d', '#16a34a'];

export function StrengthMeter({ password }: { password: string }) {
  const { core } = useServices();
  const t = useT();
  if (!password) return null;
  const s = core.strength(password);
  const colour = strengthColours[s.score];
  return (
    <div class="meter">
      <div class="meter-track"><div class="meter-fill" style={{ width: `${s.percent}%`, background: colour }} /></div>
      <div class="meter-label" style={{ color: colour }} aria-live="polite">
        {t('mdp.robustesse', { niveau: s.label ? t(s.label) : '' })}
      </div>
    </div>
  );
}

// The password question of an encrypted file; null when cancelled.
export function PasswordDialog({ message, onAnswer }: { message: string; onAnswer(password: string | null): void }) {
  const t = useT();
  const [password, setPassword] = useState('');
  return (
    <Modal labelledBy="password-question" onClose={() => onAnswer(null)}>
      <form class="form" onSubmit={(e) => { e.preventDefault(); onAnswer(password); }}>
        <h2 id="password-question" class="heading">{t('coffre.demande.titre')}</h2>
        <p>{message}</p>
        <label class="field">{t('coffre.demande.champ')}
          <input type="password" autoFocus autoComplete="current-password" value={password}
                 onInput={(e) => setPassword(e.currentTarget.value)} />
        </label>
        <div class="row end">
          <button type="button" onClick={() => onAnswer(null)}>{t('coffre.demande.annuler')}</button>
          <button type="submit" class="primary">{t('coffre.demande.valider')}</button>
        </div>
      </form>
    </Modal>
  );
}

export function ConfirmDialog({ question, onAnswer }: { question: string; onAnswer(yes: boolean): void }) {
  const t = useT();
  return (
    <Modal labelledBy="confirm-question" onClose={() => onAnswer(false)}>
      <p id="confirm-question" class="body">{question}</p>
      <div class="row end">
        <button type="button" onClick={() => onAnswer(false)}>{t('confirmation.annuler')}</button>
        <button type="button" class="primary" onClick={() => onAnswer(true)}>{t('confirmation.confirmer')}</button>
      </div>
    </Modal>
  );
}
