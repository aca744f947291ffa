// The inactivity watcher: the vault locks itself when the page has seen no
// activity for the chosen delay, checked every 15 seconds.

export const activityEvents = ['pointerdown', 'keydown', 'wheel', 'touchstart', 'mousemove'] as const;
export const checkIntervalMs = 15_000;

// Minutes to milliseconds; 0 (never) for anything that is not a finite
// number above 0.
export function lockDelayMs(minutes: unknown): number {
  return typeof minutes === 'number' && Number.isFinite(minutes) && minutes > 0 ? minutes * 60_000 : 0;
}

export interface WatchTarget {
  addEventListener(type: string, listener: () => void, options?: AddEventListenerOptions): void;
  removeEventListener(type: string, listener: () => void): void;
}

export interface Clock {
  now(): number;
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

const browserClock: Clock = {
  now: () => Date.now(),
  setInterval: (callback, ms) => globalThis.setInterval(callback, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as number),
};

// Arms the watcher; the returned function disarms it. Nothing is watched
// when disabled or without a delay.
export function watchInactivity(enabled: boolean, minutes: unknown, action: () => void,
                                target: WatchTarget = globalThis as unknown as WatchTarget,
                                clock: Clock = browserClock): () => void {
  const delay = lockDelayMs(minutes);
  if (!enabled || delay === 0) return () => {};
  let last = clock.now();
  const seen = () => {
    last = clock.now();
  };
  for (const type of activityEvents) target.addEventListener(type, seen, { passive: true });
  const timer = clock.setInterval(() => {
    if (clock.now() - last >= delay) action();
  }, checkIntervalMs);
  return () => {
    clock.clearInterval(timer);
    for (const type of activityEvents) target.removeEventListener(type, seen);
  };
}
