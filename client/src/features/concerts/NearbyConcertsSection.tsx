import { Link } from "react-router-dom";

import type { NearbyConcert } from "../../records/concert";

import "./Concerts.css";

interface Props {
  concerts: readonly NearbyConcert[];
}

/** A row of concert cards; each opens its concert's page. */
export function NearbyConcertsSection({ concerts }: Props) {
  if (concerts.length === 0) return null;
  return (
    <ul className="concert-row" aria-label="Nearby concerts">
      {concerts.map((concert) => (
        <li key={concert.id}>
          <Link className="concert-card" to={`/concert/${encodeURIComponent(concert.id)}`}>
            {concert.flyerURL ? (
              <img className="concert-flyer" src={concert.flyerURL} alt="" />
            ) : (
              <div className="concert-flyer" />
            )}
            <strong>{concert.concertName}</strong>
            <span>{concert.artistName}</span>
            <span>{concert.city}</span>
          </Link>
        </li>
      ))}
    </ul>
  );
}
