// The recovery code, shown once, with the emergency sheet that alone is
// printed.

import { useState } from 'preact/hooks';
import { Modal } from '../kit/widgets';
import { useServices, useT } from '../kit/context';
import { Icon } from '../kit/icons';

export function RecoverySheet({ code, onClose }: { code: string; onClose(): void }) {
  const t = useT();
  const { core } = useServices();
  const [copied, setCopied] = useState(false);
  const [copyFailed, setCopyFailed] = useState(false);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(code);
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch (error) {
      setCopyFailed(true);
      console.warn(`copie-code: ${String(error)}`);
    }
  };
  return (
    <>
      <Modal labelledBy="code-title" onClose={onClose} className="no-print" keepOnBackdrop>
        <h2 id="code-title" class="title"><Icon kind="key" size={22} /> {t('code.titre')}</h2>
        <p>{t('code.intro')}</p>
        <div class="code-box" aria-label={t('code.aria', { code })} tabIndex={0}
             onClick={(e) => window.getSelection()?.selectAllChildren(e.currentTarget)}>{code}</div>
        {copyFailed && <p class="error" role="alert">{t('code.copieEchouee')}</p>}
        <div class="row">
          <button type="button" onClick={copy}>{copied ? t('code.copie') : t('code.copier')}</button>
          <button type="button" onClick={() => window.print()}>{t('fiche.imprimer')}</button>
          <button type="button" class="primary" onClick={onClose}>{t('code.note')}</button>
        </div>
        <p class="warning"><Icon kind="warning" /> {t('code.avertissement')}</p>
      </Modal>
      <article class="emergency-sheet">
        <h1>{t('fiche.titre')}</h1>
        <p>{t('fiche.intro')}</p>
        <p>{t('fiche.praticien')} ______________________________</p>
        <p class="sheet-label">{t('fiche.codeLabel')}</p>
        <div class="sheet-code">{code}</div>
        <p>{t('fiche.mode')}</p>
        <p class="sheet-instruction">{t('fiche.consigne')}</p>
        <p>{t('fiche.etabliLe', { date: core.longDateToday() })}</p>
      </article>
    </>
  );
}
