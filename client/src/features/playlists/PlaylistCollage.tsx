/**
 * A playlist's tile from the covers of its first songs: one fills it, two sit side by side,
 * three put the first across the top row, four make a two-by-two grid.
 */
export function PlaylistCollage({ covers }: { covers: readonly string[] }) {
  const shown = covers.slice(0, 4);
  return (
    <div className={`playlist-collage has-${shown.length}`} data-testid="playlist-collage">
      {shown.map((cover, at) => (
        <img key={at} src={cover || undefined} alt="" />
      ))}
    </div>
  );
}
