// A stand-in so that "/" has somewhere to send signed-in users; the feed view arrives with the catalogue.
export default function Feed() {
  return <h1>Feed</h1>;
}
