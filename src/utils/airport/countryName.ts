const ALPHA_2 = /^[A-Za-z]{2}$/;

/**
 * A country as a reader of `language` names it: an ISO 3166 alpha-2 code becomes the localised
 * name ("CN" → "中国", "China", "中国"); any other text, or a code the platform does not know,
 * stays as the back-end sent it.
 */
export function countryDisplayName(country: string, language: string): string {
  const trimmed = country.trim();
  if (!ALPHA_2.test(trimmed)) return trimmed;
  const code = trimmed.toUpperCase();
  try {
    return new Intl.DisplayNames([language], { type: 'region', fallback: 'code' }).of(code) ?? code;
  } catch {
    return code;
  }
}
