/**
 * A 1 × 1 PNG that the setup records as adult content with the service's image check, so a
 * registration that picks it must be refused.
 */
export const kFlaggedPicture = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);
