// A placeholder overview; nothing links to it.
export default function Dashboard() {
  return (
    <div className="dashboard-placeholder">
      <h1>Willkommen im Dashboard 🎉</h1>
      <p>Das ist deine Übersicht.</p>
    </div>
  );
}
