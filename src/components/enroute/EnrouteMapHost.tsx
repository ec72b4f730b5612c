import { useEffect } from 'react';
import { setAppSplashText } from '../../boot/appSplash';
import { whenSessionReady } from '../../services/api/auth/tokenManager';
import { bootSplashStore } from '../../store/bootSplashStore';
import './EnrouteMapHost.css';

/**
 * The surface the enroute map will fill. It takes part in the boot like the map will: it waits
 * for the session check and then reports the map boot finished, so that the splash can go.
 */
export function EnrouteMapHost() {
  useEffect(() => {
    let current = true;
    setAppSplashText('Initializing workspace...');
    void whenSessionReady().then(() => {
      if (current) bootSplashStore.getState().markMapBootFinished();
    });
    return () => {
      current = false;
    };
  }, []);
  return <div className="nv-enroute-map" data-nv-map-surface="true" data-nv-bleed-top />;
}
