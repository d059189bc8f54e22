import { useLocation, useNavigate } from "react-router-dom";

import { textField, textsField } from "../../records/fieldReaders";

import "./CreditsPage.css";

const kPlaceholder = "/placeholder.png";

/** The fields of a community profile this view shows. */
interface ShownProfile {
  name: string;
  location: string;
  profileImageURL: string;
  genres: string[];
  languages: string[];
  credits: string[];
}

/** The navigation state that opens this view: the community profile as the swipe view holds it. */
export interface CreditsState {
  user: Record<string, unknown>;
}

/** The profile handed over, read with the usual defaults; null when none was handed over. */
function shownProfileOf(state: unknown): ShownProfile | null {
  if (typeof state !== "object" || state === null || !("user" in state)) return null;
  const { user } = state;
  if (typeof user !== "object" || user === null) return null;
  const fields = user as Record<string, unknown>;
  return {
    name: textField(fields["name"]),
    location: textField(fields["location"]),
    profileImageURL: textField(fields["profileImageURL"]),
    genres: textsField(fields["genres"]),
    languages: textsField(fields["languages"]),
    credits: textsField(fields["credits"]),
  };
}

/** A community profile's credits; each credit searches the catalogue for itself. */
export default function CreditsPage() {
  const { state } = useLocation();
  const navigate = useNavigate();
  const profile = shownProfileOf(state);
  if (profile === null) return <p>Kein User gefunden.</p>;

  return (
    <div className="credits-page">
      <img
        className="credits-picture"
        src={profile.profileImageURL || kPlaceholder}
        alt={profile.name}
        width={160}
        height={160}
      />
      <h1>{profile.name}</h1>
      <p>{profile.location}</p>
      <p>{profile.genres.join(", ")}</p>
      <p>{profile.languages.join(", ")}</p>
      <h2>Credits</h2>
      {profile.credits.length === 0 ? (
        <p>No Credits.</p>
      ) : (
        <ul className="credits-list">
          {profile.credits.map((credit, index) => (
            <li key={`${index}-${credit}`}>
              <button
                type="button"
                className="credits-entry"
                onClick={() => navigate(`/explore?search=${encodeURIComponent(credit)}`)}
              >
                {credit}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
