/** A path parameter, encoded so that it can never change which operation is called. */
export function pathSegment(value: string | number): string {
  return encodeURIComponent(String(value));
}
