/**
 * A euro amount without decimals in the user's locale; "€" and the rounded amount when the
 * platform cannot format it. A missing amount counts as 0.
 */
export function euroAmount(amount: number | null | undefined, locale?: string): string {
  const value = typeof amount === "number" && Number.isFinite(amount) ? amount : 0;
  try {
    return new Intl.NumberFormat(locale, {
      style: "currency",
      currency: "EUR",
      maximumFractionDigits: 0,
      minimumFractionDigits: 0,
    }).format(value);
  } catch {
    return `€${Math.round(value)}`;
  }
}

/** The date in the user's locale in its medium style; empty text when it cannot be formatted. */
export function mediumDate(date: Date | null | undefined, locale?: string): string {
  if (!date || Number.isNaN(date.getTime())) return "";
  try {
    return new Intl.DateTimeFormat(locale, { dateStyle: "medium" }).format(date);
  } catch {
    return "";
  }
}
