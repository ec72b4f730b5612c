import { useEffect } from 'react';
import { fetchDataSources } from '../../services/navdata/dataSources';

/** Loads the back-end's list of data sources when the view that credits them opens (once per run, retried after a failure). */
export function useDataSourcesLoad(): void {
  useEffect(() => {
    void fetchDataSources();
  }, []);
}
