/**
 * A small stand-in for the platform's indexed database: object stores with a key path,
 * transactions that apply their writes only when they complete (all or nothing), and a
 * switch that makes the next write transaction fail as a full disk would.
 */
export interface FakeIndexedDb {
  factory: IDBFactory;
  /** The committed records of a store. */
  records: (store: string) => Record<string, unknown>[];
  /** Makes the next read-write transaction abort with a quota error instead of committing. */
  failNextWrite: () => void;
}

type Operation = { kind: 'get' | 'getAll' | 'put' | 'clear'; store: string; key?: string; value?: unknown; request: FakeRequest };

class FakeRequest {
  result: unknown;
  error: DOMException | null = null;
  onsuccess: (() => void) | null = null;
  onerror: (() => void) | null = null;
}

/** A fresh fake database server. */
export function createFakeIndexedDb(): FakeIndexedDb {
  const stores = new Map<string, { keyPath: string; data: Map<string, unknown> }>();
  let failNext = false;

  function createTransaction(names: string[], mode: IDBTransactionMode) {
    const operations: Operation[] = [];
    let finished = false;
    const transaction = {
      error: null as DOMException | null,
      oncomplete: null as (() => void) | null,
      onerror: null as (() => void) | null,
      onabort: null as (() => void) | null,
      objectStore(name: string) {
        if (!names.includes(name)) throw new DOMException(`${name} is not in this transaction`, 'NotFoundError');
        const store = stores.get(name)!;
        const queue = (operation: Omit<Operation, 'request'>) => {
          if (finished) throw new DOMException('transaction finished', 'TransactionInactiveError');
          const request = new FakeRequest();
          operations.push({ ...operation, request });
          return request;
        };
        return {
          get: (key: string) => queue({ kind: 'get', store: name, key }),
          getAll: () => queue({ kind: 'getAll', store: name }),
          clear: () => queue({ kind: 'clear', store: name }),
          put(value: Record<string, unknown>) {
            const key = value[store.keyPath];
            if (typeof key !== 'string') throw new DOMException(`no ${store.keyPath} in the record`, 'DataError');
            return queue({ kind: 'put', store: name, key, value: structuredClone(value) });
          },
        };
      },
      abort() {
        if (finished) throw new DOMException('transaction finished', 'InvalidStateError');
        finished = true;
        setTimeout(() => transaction.onabort?.(), 0);
      },
    };
    setTimeout(() => {
      if (finished) return;
      finished = true;
      if (mode === 'readwrite' && failNext) {
        failNext = false;
        transaction.error = new DOMException('the disk is full', 'QuotaExceededError');
        transaction.onerror?.();
        transaction.onabort?.();
        return;
      }
      const staged = new Map([...stores].map(([name, store]) => [name, new Map(store.data)]));
      for (const operation of operations) {
        const data = staged.get(operation.store)!;
        if (operation.kind === 'get') operation.request.result = structuredClone(data.get(operation.key!));
        if (operation.kind === 'getAll') operation.request.result = structuredClone([...data.values()]);
        if (operation.kind === 'clear') data.clear();
        if (operation.kind === 'put') data.set(operation.key!, operation.value);
        operation.request.onsuccess?.();
      }
      for (const [name, data] of staged) stores.get(name)!.data = data;
      transaction.oncomplete?.();
    }, 0);
    return transaction;
  }

  const db = {
    objectStoreNames: { contains: (name: string) => stores.has(name) },
    createObjectStore(name: string, options: { keyPath: string }) {
      stores.set(name, { keyPath: options.keyPath, data: new Map() });
    },
    transaction(names: string | string[], mode: IDBTransactionMode = 'readonly') {
      return createTransaction(Array.isArray(names) ? names : [names], mode);
    },
    close: () => undefined,
    onversionchange: null,
    onclose: null,
  };

  const factory = {
    open() {
      const request = new FakeRequest() as FakeRequest & { onupgradeneeded: (() => void) | null; onblocked: (() => void) | null };
      request.onupgradeneeded = null;
      request.onblocked = null;
      setTimeout(() => {
        request.result = db;
        if (stores.size === 0) request.onupgradeneeded?.();
        request.onsuccess?.();
      }, 0);
      return request;
    },
  };

  return {
    factory: factory as unknown as IDBFactory,
    records: (name) => [...(stores.get(name)?.data.values() ?? [])] as Record<string, unknown>[],
    failNextWrite: () => {
      failNext = true;
    },
  };
}
