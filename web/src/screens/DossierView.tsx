// The dossier, read only for now: the core's drawing of the genogram as SVG
// (from the core's editor of the open dossier),
// panned by dragging and zoomed with Ctrl and the wheel (0.5 to 2), as on the
// desktop canvas.

import { useEffect, useRef, useState } from 'preact/hooks';
import { useServices, useT } from '../kit/context';

const minZoom = 0.5;
const maxZoom = 2;

export function DossierView({ id, onBack }: { id: string; onBack(): void }) {
  const t = useT();
  const { core, store, language } = useServices();
  const [markup, setMarkup] = useState<string | null>(null);
  const [title, setTitle] = useState('');
  const [view, setView] = useState({ x: 0, y: 0, zoom: 1 });
  const drag = useRef<{ x: number; y: number } | null>(null);

  useEffect(() => {
    void (async () => {
      try {
        const record = await store.readDossier(id);
        if (!record) return onBack();
        // The core's editor holds the open dossier, as on the desktop; the
        // page draws what it gives.
        const session = core.openEditor(record);
        try {
          setMarkup(session.svg());
        } finally {
          session.delete();
        }
        const name = `${String(record.firstName ?? '')} ${String(record.lastName ?? '')}`.trim();
        setTitle(name || t('canevas.dossier.sansNom'));
      } catch (error) {
        console.error(error);
        onBack();
      }
    })();
  }, [id, language]);

  const onWheel = (event: WheelEvent) => {
    event.preventDefault();
    if (event.ctrlKey) {
      const zoom = Math.min(maxZoom, Math.max(minZoom, view.zoom * (event.deltaY < 0 ? 1.1 : 1 / 1.1)));
      setView({ ...view, zoom });
    } else {
      setView({ ...view, x: view.x - event.deltaX, y: view.y - event.deltaY });
    }
  };

  return (
    <div class="screen dossier-view">
      <header class="dossier-bar">
        <button type="button" class="quiet" onClick={onBack}>{t('erreur.retour')}</button>
        <h1 class="heading">{title}</h1>
      </header>
      <div class="canvas" data-visite="canevas" onWheel={onWheel}
           onPointerDown={(e) => { drag.current = { x: e.clientX - view.x, y: e.clientY - view.y }; e.currentTarget.setPointerCapture(e.pointerId); }}
           onPointerMove={(e) => { if (drag.current) setView({ ...view, x: e.clientX - drag.current.x, y: e.clientY - drag.current.y }); }}
           onPointerUp={() => { drag.current = null; }}>
        {markup === null ? <p class="muted centre">{t('commun.chargement')}</p> : (
          <div class="drawing" style={{ transform: `translate(${view.x}px, ${view.y}px) scale(${view.zoom})` }}
               dangerouslySetInnerHTML={{ __html: markup }} />
        )}
      </div>
    </div>
  );
}
