import { loadSealingModule } from '../services/sealing/sealingModule';

/** A compiled computation module the interface cannot start without. */
export interface CoreModule {
  name: string;
  /** Fetches, compiles and starts the module. */
  load: () => Promise<unknown>;
}

/** The modules loaded before any start-up step, in this order of importance. */
export const CORE_MODULES: readonly CoreModule[] = [{ name: 'sealing', load: loadSealingModule }];

/** Why a core module did not load. */
export type CoreModuleFailure = 'unsupported' | 'compile';

/** A core module failed to load; the interface shows the compatibility page instead of starting. */
export class CoreModuleLoadError extends Error {
  override readonly name = 'CoreModuleLoadError';
  constructor(
    readonly moduleName: string,
    readonly reason: CoreModuleFailure,
    options?: ErrorOptions,
  ) {
    super(
      reason === 'unsupported'
        ? `${moduleName}: this engine has no WebAssembly`
        : `${moduleName} could not be loaded: ${options?.cause instanceof Error ? options.cause.message : String(options?.cause)}`,
      options,
    );
  }
}

/** Loads every core module concurrently; rejects with a CoreModuleLoadError naming the first failure. */
export async function loadCoreModules(modules: readonly CoreModule[] = CORE_MODULES): Promise<void> {
  const first = modules[0];
  if (!first) return;
  if (typeof WebAssembly === 'undefined') throw new CoreModuleLoadError(first.name, 'unsupported');
  await Promise.all(
    modules.map(async (module) => {
      try {
        await module.load();
      } catch (error) {
        throw new CoreModuleLoadError(module.name, 'compile', { cause: error });
      }
    }),
  );
}
