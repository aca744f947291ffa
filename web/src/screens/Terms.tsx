// The terms gate: shown before anything else until the current terms have
// been accepted on this device. Escape does nothing: there is no way around.

import { useState } from 'preact/hooks';
import { Modal } from '../kit/widgets';
import { useT } from '../kit/context';

const articles = ['objet', 'pratique', 'medical', 'donnees', 'coffre', 'responsabilite', 'propriete', 'assistance',
                  'evolution', 'droit'];
const points = ['pratique', 'medical', 'donnees'];

export function Terms({ onAccept }: { onAccept(): void }) {
  const t = useT();
  const [full, setFull] = useState(false);
  const [ticked, setTicked] = useState(false);
  return (
    <div class="screen dark">
      <Modal labelledBy="terms-title" className="terms">
        <header class="terms-head">
          <div class="brand">{t('marque.nom')}</div>
          <h1 id="terms-title">{t('cgv.titre')}</h1>
          <p class="muted">{t('cgv.sousTitre', { date: t('cgv.date') })}</p>
        </header>
        <div class="terms-body">
          {full ? (
            <>
              {articles.map((a, i) => (
                <section key={a}>
                  <h2 class="heading">{`${i + 1}. ${t(`cgv.art.${a}.titre`)}`}</h2>
                  <p>{t(`cgv.art.${a}.texte`)}</p>
                </section>
              ))}
              <button type="button" class="link" onClick={() => setFull(false)}>{t('cgv.retour')}</button>
            </>
          ) : (
            <>
              <p>{t('cgv.intro')}</p>
              {points.map((p) => <p key={p} class="accent-bar">{t(`cgv.point.${p}`)}</p>)}
              <p class="row">
                <button type="button" class="link" onClick={() => setFull(true)}>{t('cgv.lire')}</button>
                <a href={t('marque.cgu')} target="_blank" rel="noopener noreferrer">{t('cgv.enLigne')}</a>
              </p>
            </>
          )}
        </div>
        <footer class="terms-foot">
          <label class="check">
            <input type="checkbox" checked={ticked} onChange={(e) => setTicked(e.currentTarget.checked)} />
            {t('cgv.case')}
          </label>
          <button type="button" class="primary full" disabled={!ticked} onClick={onAccept}>{t('cgv.bouton')}</button>
          <p class="small">{t('cgv.refus')}</p>
        </footer>
      </Modal>
    </div>
  );
}
