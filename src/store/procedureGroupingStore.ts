import { safeStorage } from '../utils/dom/safeStorage';
import { createStore } from './createStore';

/** How procedure lists are grouped: by fix, or by procedure. */
export type ProcedureGroupMode = 'fix' | 'procedure';

/** Storage key of the grouping. */
export const PROCEDURE_GROUP_MODE_KEY = 'airport:procedure:groupMode:v1';

/** "procedure" as stored, anything else "fix". */
export function readProcedureGroupMode(stored: string | null): ProcedureGroupMode {
  return stored === 'procedure' ? 'procedure' : 'fix';
}

/** The procedure grouping preference. */
export interface ProcedureGroupingState {
  groupMode: ProcedureGroupMode;
  setGroupMode: (mode: ProcedureGroupMode) => void;
}

/** The application's procedure grouping store. */
export const procedureGroupingStore = createStore<ProcedureGroupingState>((set) => ({
  groupMode: readProcedureGroupMode(safeStorage.read(PROCEDURE_GROUP_MODE_KEY)),
  setGroupMode(mode) {
    const groupMode = readProcedureGroupMode(mode);
    safeStorage.write(PROCEDURE_GROUP_MODE_KEY, groupMode);
    set({ groupMode });
  },
}));
