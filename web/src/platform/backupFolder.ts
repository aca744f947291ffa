// The automatic backup folder in a browser: a directory handle granted
// through File System Access, kept in the settings. The browser may withdraw
// its write permission between visits ("needs-permission" until the user
// reactivates it).

import type { SettingsAccess } from './vault';

export type BackupState = 'unsupported' | 'off' | 'ready' | 'needs-permission';
export interface BackupStatus {
  state: BackupState;
  folderName: string;
}

export const backupSettingKey = 'auto-backup-directory-handle';

interface DirectoryHandle {
  name: string;
  queryPermission(options: { mode: 'readwrite' }): Promise<PermissionState>;
  requestPermission(options: { mode: 'readwrite' }): Promise<PermissionState>;
}

type Picker = (options: { mode: 'readwrite' }) => Promise<DirectoryHandle>;

function picker(): Picker | undefined {
  return (globalThis as unknown as { showDirectoryPicker?: Picker }).showDirectoryPicker;
}

export class BackupFolder {
  constructor(private readonly settings: SettingsAccess & { remove(key: string): Promise<void> },
              private readonly pick: () => Picker | undefined = picker) {}

  private async handle(): Promise<DirectoryHandle | null> {
    try {
      return ((await this.settings.get(backupSettingKey)) as DirectoryHandle | undefined) ?? null;
    } catch {
      return null;
    }
  }

  async status(): Promise<BackupStatus> {
    if (!this.pick()) return { state: 'unsupported', folderName: '' };
    const handle = await this.handle();
    if (!handle || typeof handle.queryPermission !== 'function') return { state: 'off', folderName: '' };
    try {
      const permission = await handle.queryPermission({ mode: 'readwrite' });
      return { state: permission === 'granted' ? 'ready' : 'needs-permission', folderName: handle.name };
    } catch {
      return { state: 'off', folderName: '' };
    }
  }

  async choose(): Promise<BackupStatus> {
    const open = this.pick();
    if (!open) return this.status();
    try {
      const handle = await open({ mode: 'readwrite' });
      await this.settings.put(backupSettingKey, handle);
      return { state: 'ready', folderName: handle.name };
    } catch (error) {
      if ((error as { name?: string }).name !== 'AbortError') {
        console.error('Activation de la sauvegarde automatique impossible :', error);
      }
      return this.status();
    }
  }

  async reauthorise(): Promise<BackupStatus> {
    const current = await this.status();
    const handle = await this.handle();
    if (!handle || current.state === 'unsupported' || current.state === 'off') return current;
    try {
      const permission = await handle.requestPermission({ mode: 'readwrite' });
      return { state: permission === 'granted' ? 'ready' : 'needs-permission', folderName: handle.name };
    } catch (error) {
      console.error('Réautorisation de la sauvegarde automatique impossible :', error);
      return current;
    }
  }

  async turnOff(): Promise<BackupStatus> {
    await this.settings.remove(backupSettingKey);
    return { state: 'off', folderName: '' };
  }
}
