// The page's one door to the core compiled to WebAssembly (web/module/binding.cpp).
// Every rule the screens show comes through here; the page keeps none of its own.

export interface GenogrammeModule {
  setLanguage(code: string): boolean;
  language(): string;
  translate(key: string, paramsJson: string): string;
  validate(text: string): string;
  layout(text: string, stage: string): string;
  svg(text: string, optionsJson: string): string;
  analyse(text: string): string;
  kinship(text: string, a: string, b: string): string;
  anonymise(text: string, mode: string): string;
  compareText(a: string, b: string, numeric: boolean): number;
  pluralCategory(code: string, n: number): string;
  longDate(code: string, year: number, month: number, day: number): string;
  foldForSearch(text: string): string;
  passwordStrength(password: string): string;
  dossierList(recordsJson: string, initials: boolean): string;
  newDossierRecord(identityJson: string, fraction: number, time: string): string;
  needsFormatWarning(text: string): boolean;
  emphasis(text: string): string;
  languages(): string;
  restoreBackup(text: string, answersJson: string): string;
  EditorSession: new (recordJson: string) => EditorSession;
}

// One open dossier in the core's editor (the desktop's DossierEditor).
export interface EditorSession {
  state(): string;
  selectPerson(id: string): void;
  clearSelection(): void;
  addRelative(kind: string, fieldsJson: string): string;
  commitName(personId: string, text: string): void;
  undo(): void;
  redo(): void;
  record(): string;
  svg(): string;
  delete(): void;
}

export type ModuleFactory = (options?: object) => Promise<GenogrammeModule>;

export type Params = Record<string, string | number>;

export interface Answer<T> {
  ok: boolean;
  message?: string;
  value?: T;
}

export interface TextRun {
  text: string;
  kind: 'plain' | 'strong' | 'emphasis';
}

export interface Strength {
  score: number;
  label: string;
  percent: number;
}

export interface DossierEntry {
  id: string;
  illisible: boolean;
  updatedAt: string;
  exemple?: boolean;
  name?: string;
  fullName?: string;
  badge?: string;
  birth?: string;
}

export interface Identity {
  firstName?: string;
  lastName?: string;
  birthDate?: string;
}

// A thin typed face over the module: JSON in and out, nothing decided here.
export class Core {
  constructor(private readonly m: GenogrammeModule) {}

  language(): string {
    return this.m.language();
  }
  setLanguage(code: string): boolean {
    return this.m.setLanguage(code);
  }
  t(key: string, params?: Params): string {
    return this.m.translate(key, params ? JSON.stringify(params) : '');
  }
  runs(key: string, params?: Params): TextRun[] {
    return JSON.parse(this.m.emphasis(this.t(key, params))) as TextRun[];
  }
  // The languages offered, each by its own name.
  languages(): { cle: string; nom: string }[] {
    return JSON.parse(this.m.languages()) as { cle: string; nom: string }[];
  }
  strength(password: string): Strength {
    return JSON.parse(this.m.passwordStrength(password)) as Strength;
  }
  needsFormatWarning(text: string): boolean {
    return this.m.needsFormatWarning(text);
  }
  longDateToday(now = new Date()): string {
    return this.m.longDate(this.language(), now.getFullYear(), now.getMonth() + 1, now.getDate());
  }
  dossierList(rows: { key: string; record: unknown; updatedAt?: string }[], initials: boolean): DossierEntry[] {
    const answer = JSON.parse(this.m.dossierList(JSON.stringify(rows), initials)) as { ok: boolean; list?: DossierEntry[] };
    if (!answer.ok || !answer.list) throw new Error('dossier list refused');
    return answer.list;
  }
  newDossierRecord(identity: Identity, fraction: number, time: string): Record<string, unknown> {
    return JSON.parse(this.m.newDossierRecord(JSON.stringify(identity), fraction, time)) as Record<string, unknown>;
  }
  layout(text: string, stage: '' | 'written-search' | 'written-placement' = ''):
      { ok: boolean; message?: string; layout?: unknown } {
    return JSON.parse(this.m.layout(text, stage));
  }
  // The editor of one dossier; the caller deletes it when the dossier closes.
  openEditor(record: Record<string, unknown>): EditorSession {
    return new this.m.EditorSession(JSON.stringify(record));
  }
  // One run of the restore flow with the answers gathered so far.
  restoreStep(text: string, answers: object): RestoreStep {
    return JSON.parse(this.m.restoreBackup(text, JSON.stringify(answers))) as RestoreStep;
  }
  validate(text: string): Answer<null> {
    return JSON.parse(this.m.validate(text)) as Answer<null>;
  }
  svg(text: string, options: { legend?: boolean; events?: boolean; anonymise?: string } = {}):
      { ok: boolean; message?: string; svg?: string; fileName?: string } {
    return JSON.parse(this.m.svg(text, JSON.stringify(options)));
  }
}

export interface RestoreStep {
  ask?: 'confirm' | 'decrypt';
  question?: string;
  wrapper?: Record<string, unknown>;
  record?: Record<string, unknown> | null;
  message?: string;
  console?: string[];
}

export async function loadCore(factory: ModuleFactory, options?: object): Promise<Core> {
  return new Core(await factory(options));
}
