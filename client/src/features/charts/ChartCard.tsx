import { useNavigate } from "react-router-dom";

import { useLoad } from "../../hooks/useLoad";
import type { ChartEntry } from "../../records/chart";

import { type PreviewSong, readPreviewSongs } from "./chartPreview";
import { chartGradientClass, chartTitle, weekLabel } from "./chartTypes";

interface ChartCardProps {
  type: string;
  week: string;
  ranking: readonly ChartEntry[];
}

const kPlaceMarks = ["①", "②", "③"];
const kCoverPlaces = ["is-front", "is-left", "is-right"];

async function loadPreview(ranking: readonly ChartEntry[]): Promise<PreviewSong[] | null> {
  try {
    return await readPreviewSongs(ranking);
  } catch (error) {
    console.error("Chart preview error", error);
    return null;
  }
}

/** One chart of the week: its three leading songs over the type's colours; opens the chart. */
export default function ChartCard({ type, week, ranking }: ChartCardProps) {
  const navigate = useNavigate();
  const [songs] = useLoad(`${week}\n${type}`, () => loadPreview(ranking));
  const shown = songs ?? [];

  return (
    <button
      type="button"
      className={`chart-card ${chartGradientClass(type)}`}
      onClick={() =>
        void navigate(`/charts/${encodeURIComponent(type)}/${encodeURIComponent(week)}`)
      }
    >
      <div className="chart-card-covers">
        {shown.map((song, at) => (
          <img key={at} className={kCoverPlaces[at]} src={song.coverURL || undefined} alt="" />
        ))}
      </div>
      <strong className="chart-card-title">{chartTitle(type)}</strong>
      {shown.length === 0 ? (
        <span className="chart-card-songs">Loading...</span>
      ) : (
        <ol className="chart-card-songs">
          {shown.map((song, at) => (
            <li key={at}>
              {kPlaceMarks[at]} {song.title}
            </li>
          ))}
        </ol>
      )}
      <span className="chart-card-week">{weekLabel(week)}</span>
    </button>
  );
}
