import { Suspense, useState } from "react";
import { Outlet } from "react-router-dom";

import { SessionTimer } from "./SessionTimer";
import { Sidebar } from "./Sidebar";
import "./AuthenticatedLayout.css";

/** The signed-in frame: sidebar, its toggle, the selected view and the gate countdown. */
export function AuthenticatedLayout() {
  const [collapsed, setCollapsed] = useState(false);

  return (
    <div className={collapsed ? "app-layout is-collapsed" : "app-layout"}>
      <Sidebar collapsed={collapsed} />
      <button
        type="button"
        className="sidebar-toggle"
        aria-label={collapsed ? "Expand sidebar" : "Collapse sidebar"}
        onClick={() => setCollapsed((value) => !value)}
      >
        {collapsed ? "›" : "‹"}
      </button>
      <main className="app-content">
        <Suspense fallback={null}>
          <Outlet />
        </Suspense>
      </main>
      <SessionTimer />
    </div>
  );
}
