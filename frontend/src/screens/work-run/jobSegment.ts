/**
 * A job or run id from the service, as one segment of the path that asks about it. The id is
 * outside input, so it is encoded: an id such as "../credits" or "a?b" must not change which path
 * the request reaches. An id of the form the service gives (letters, digits, "-" and "_") goes into
 * the path exactly as received, since encoding leaves those characters as they are.
 */
export function jobSegment(id: string): string {
  return encodeURIComponent(id);
}
