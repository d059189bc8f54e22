import { useNavigate, useParams } from "react-router-dom";

import { useLoad } from "../../hooks/useLoad";
import { usePlayerActions } from "../../player/PlayerContext";

import { breakdownLine } from "./breakdown";
import ChartRow from "./ChartRow";
import { type ChartRowData, readChartRows } from "./chartRows";
import "./Charts.css";

async function loadRows(week: string, type: string): Promise<ChartRowData[]> {
  try {
    return await readChartRows(week, type.toUpperCase());
  } catch (error) {
    console.error("❌ Error loading chart:", error);
    return [];
  }
}

/** One week's chart: every charted song with its movement; a row plays the whole chart. */
export default function SingleChartsView() {
  const { type = "", week = "" } = useParams();
  const navigate = useNavigate();
  const { playSong } = usePlayerActions();
  // Keyed by the route, so a late answer for a chart the view has left is dropped.
  const [rows = []] = useLoad(`${type}\n${week}`, () => loadRows(week, type));
  const queue = rows.map((row) => row.song);

  return (
    <div className="chart-view">
      <button type="button" onClick={() => navigate(-1)}>
        Back
      </button>
      <h1>{type.toUpperCase()} Charts</h1>
      <p className="chart-view-week">Week {week}</p>
      <ol className="chart-rows">
        {rows.map((row) => (
          <ChartRow
            key={row.position}
            song={row.song}
            position={row.position}
            previousPosition={row.previousPosition}
            breakdown={breakdownLine(row.entry, type)}
            onPlay={() => playSong(row.song, queue)}
          />
        ))}
      </ol>
    </div>
  );
}
