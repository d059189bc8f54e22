import { useLoad } from "../../hooks/useLoad";
import type { WeekChart } from "../../records/chart";
import { readLatestWeek, readWeekCharts } from "../../services/charts";

import ChartCard from "./ChartCard";
import { compareChartTypes, isGenreChart } from "./chartTypes";
import "./Charts.css";

interface ShownCharts {
  week: string;
  charts: WeekChart[];
}

async function loadLatestCharts(): Promise<ShownCharts | null> {
  try {
    const week = await readLatestWeek();
    if (week === null) {
      console.warn("❌ No charts meta found");
      return null;
    }
    const charts = (await readWeekCharts(week))
      .filter((chart) => !isGenreChart(chart.type))
      .sort((a, b) => compareChartTypes(a.type, b.type));
    return { week, charts };
  } catch (error) {
    console.error("❌ Error loading charts:", error);
    return null;
  }
}

/** "Weekly Charts": a card per chart of the latest week, genre charts aside. */
export default function ChartsSection() {
  const [shown] = useLoad("latest", loadLatestCharts);

  return (
    <section className="charts-section">
      <h2>Weekly Charts</h2>
      <div className="charts-section-cards">
        {shown?.charts.map((chart) => (
          <ChartCard key={chart.type} type={chart.type} week={shown.week} ranking={chart.ranking} />
        ))}
      </div>
    </section>
  );
}
