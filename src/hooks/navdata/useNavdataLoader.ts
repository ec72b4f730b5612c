import { useEffect } from 'react';
import { loadNavigationData } from '../../services/navdata/loadNavigationData';
import { createNavdataCache } from '../../services/navdata/navdataDb';
import { createNavdataRemote } from '../../services/navdata/navdataService';
import { atcStore } from '../../store/atcStore';

/** The page's one connection to the local navigation-data database. */
export const navdataCache = createNavdataCache();

let started = false;

/** Loads the ATC sector data once per page, when the enroute screen first mounts. */
export function useNavdataLoader(): void {
  useEffect(() => {
    if (started) return;
    started = true;
    const atc = atcStore.getState();
    void loadNavigationData(createNavdataRemote(), navdataCache, {
      publishVersion: atc.setNavdataVersion,
      handSectors: atc.setSectorRecords,
    }).then((outcome) => console.info(`[navdata] sector data: ${outcome}`));
  }, []);
}
