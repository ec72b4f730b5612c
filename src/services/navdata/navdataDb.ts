import type { CachedNavdataVersion, NavdataSectorRecord, NavdataVersion } from '../../types/navdata';

/** The local navigation-data database. */
export const NAVDATA_DB_NAME = 'NavoraNavdata';
export const NAVDATA_DB_VERSION = 1;
const VERSION_STORE = 'version';
const SECTOR_STORE = 'sectors';
const CURRENT_ID = 'current';

/** The cache of the version record and the ATC sector records. */
export interface NavdataCache {
  /** The cached version record, or null (also when reading fails). */
  readCurrentVersion: () => Promise<CachedNavdataVersion | null>;
  /** The cached sectors, or an empty list (also when reading fails). */
  readSectors: () => Promise<NavdataSectorRecord[]>;
  /**
   * Replaces every sector and then the version record, in one transaction: a failed write
   * leaves the earlier cache whole, and never marks a cache current whose sectors are missing.
   */
  replaceAll: (version: NavdataVersion, sectors: readonly NavdataSectorRecord[]) => Promise<void>;
}

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error('indexed database request failed'));
  });
}

function transactionDone(transaction: IDBTransaction): Promise<void> {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error ?? new Error('navdata cache transaction failed'));
    transaction.onabort = () => reject(transaction.error ?? new Error('navdata cache transaction aborted'));
  });
}

/** A cache over the platform's indexed database; `factory` is the platform's `indexedDB` unless a test passes its own. */
export function createNavdataCache(factory: IDBFactory | undefined = globalThis.indexedDB): NavdataCache {
  let connection: Promise<IDBDatabase> | null = null;

  function open(): Promise<IDBDatabase> {
    if (!factory) return Promise.reject(new Error('no indexed database on this platform'));
    connection ??= new Promise<IDBDatabase>((resolve, reject) => {
      const request = factory.open(NAVDATA_DB_NAME, NAVDATA_DB_VERSION);
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(VERSION_STORE)) db.createObjectStore(VERSION_STORE, { keyPath: 'id' });
        if (!db.objectStoreNames.contains(SECTOR_STORE)) db.createObjectStore(SECTOR_STORE, { keyPath: 'icao' });
      };
      request.onsuccess = () => {
        const db = request.result;
        // Another page upgrading the database, or the platform closing it: reopen on next use.
        const drop = () => {
          db.close();
          connection = null;
        };
        db.onversionchange = drop;
        db.onclose = () => {
          connection = null;
        };
        resolve(db);
      };
      request.onerror = () => reject(request.error ?? new Error(`cannot open ${NAVDATA_DB_NAME}`));
      request.onblocked = () => reject(new Error(`${NAVDATA_DB_NAME} is blocked by another page`));
    });
    connection.catch(() => {
      connection = null;
    });
    return connection;
  }

  return {
    async readCurrentVersion() {
      try {
        const db = await open();
        const record: unknown = await requestResult(db.transaction(VERSION_STORE, 'readonly').objectStore(VERSION_STORE).get(CURRENT_ID));
        return (record as CachedNavdataVersion | undefined) ?? null;
      } catch (error) {
        console.warn('[navdata] reading the cached version failed:', error instanceof Error ? error.message : error);
        return null;
      }
    },
    async readSectors() {
      try {
        const db = await open();
        const records = await requestResult(db.transaction(SECTOR_STORE, 'readonly').objectStore(SECTOR_STORE).getAll());
        return records as NavdataSectorRecord[];
      } catch (error) {
        console.warn('[navdata] reading the cached sectors failed:', error instanceof Error ? error.message : error);
        return [];
      }
    },
    async replaceAll(version, sectors) {
      const db = await open();
      const transaction = db.transaction([SECTOR_STORE, VERSION_STORE], 'readwrite');
      const done = transactionDone(transaction);
      try {
        const sectorStore = transaction.objectStore(SECTOR_STORE);
        sectorStore.clear();
        for (const sector of sectors) sectorStore.put(sector);
        const record: CachedNavdataVersion = {
          id: CURRENT_ID,
          bundle_id: version.bundle_id,
          version_id: version.version_id,
          update_date: version.update_date,
        };
        transaction.objectStore(VERSION_STORE).put(record);
      } catch (error) {
        // A record the store refuses (a missing key, say) throws at once; nothing of this write may stay.
        try {
          transaction.abort();
        } catch {
          // Already finished.
        }
        await done.catch(() => undefined);
        throw error;
      }
      await done;
    },
  };
}
