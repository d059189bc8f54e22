/**
 * The initials picture of a person without a profile picture, from the avatar setting: the
 * service's avatar route, whose parameters all fall back to defaults when they are bad.
 */
export function avatarUrl(name: string): string {
  const parameters = new URLSearchParams({
    name,
    background: "111111",
    color: "fff",
    rounded: "true",
    size: "128",
  });
  return `${import.meta.env.VITE_AVATAR_URL}?${parameters.toString()}`;
}
