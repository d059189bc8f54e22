import { Link, NavLink, useNavigate } from "react-router-dom";

import { reportFailure } from "../components/alerts";
import { useAuth } from "../context/AuthContext";
import { signOut } from "../services/session";

import { sidebarSections } from "./sidebarSections";
import { useSidebarUser } from "./useSidebarUser";
import "./Sidebar.css";

export function Sidebar({ collapsed }: { collapsed: boolean }) {
  const { user } = useAuth();
  const sidebarUser = useSidebarUser(user);
  const navigate = useNavigate();

  async function logout() {
    // Leave the guarded view before the session ends, so its guard never redirects on its own.
    navigate("/explore");
    try {
      await signOut();
    } catch (error) {
      reportFailure("Fehler beim Ausloggen.", { prefix: "Fehler beim Ausloggen:", cause: error });
    }
  }

  return (
    <aside className={collapsed ? "sidebar is-collapsed" : "sidebar"} inert={collapsed}>
      <div className="sidebar-brand">Lyravine</div>
      <nav className="sidebar-nav">
        {sidebarSections(sidebarUser).map((section) => (
          <div className="sidebar-section" key={section.title}>
            <h4>{section.title}</h4>
            {section.entries.map((entry) => (
              <NavLink
                key={entry.route}
                to={entry.route}
                className={({ isActive }) => (isActive ? "sidebar-link active" : "sidebar-link")}
              >
                {entry.label}
              </NavLink>
            ))}
          </div>
        ))}
      </nav>
      <div className="sidebar-footer">
        {/* The button follows the account itself, so a failed record read never traps anyone. */}
        {user ? (
          <button type="button" onClick={logout}>
            Logout
          </button>
        ) : (
          <button type="button" onClick={() => navigate("/")}>
            Login
          </button>
        )}
        <div className="sidebar-legal">
          <Link to="/terms">Terms of Use</Link>
          <span>•</span>
          <Link to="/privacy-policy">Privacy Policy</Link>
        </div>
      </div>
    </aside>
  );
}
