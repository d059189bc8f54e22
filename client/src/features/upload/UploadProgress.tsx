/** A bar from 0 to 100. */
export function UploadProgress({ label, percent }: { label: string; percent: number }) {
  return <progress className="upload-progress" aria-label={label} max={100} value={percent} />;
}
